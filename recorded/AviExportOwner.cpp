/*
 * Passes the engine's progress calls to the window's functions; one left empty is skipped, since
 * calling it would throw std::bad_function_call.
 */
#include "recorded/AviExportOwner.h"

CAviExportOwner::CAviExportOwner(IPlaybackOwner& host, CMainDialogState& state, Progress progress)
    : CViewFactsLink(host), m_Host(host), m_State(state), m_Progress(std::move(progress)) {}

void CAviExportOwner::ShowExportProgress(bool visible) {
    if (m_Progress.show) m_Progress.show(visible);
}

void CAviExportOwner::SetExportProgress(int percent) {
    if (m_Progress.set) m_Progress.set(percent);
}
