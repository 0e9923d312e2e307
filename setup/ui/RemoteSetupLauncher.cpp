/*
 * Wires the unit tree, transport, waits, host and stills together once, then builds a short-lived
 * session on them for each setup or log view. Both kinds of session share one transaction and one
 * host. A log view may end in a playback request, which is handed on through a callback.
 */
#include "setup/ui/RemoteSetupLauncher.h"

#include "platform/TextFormat.h"
#include "setup/ui/DVRMenu1.h"
#include "setup/ui/LogViewDlg.h"

CRemoteSetupLauncher::CRemoteSetupLauncher(CAddressBook& book, DvrModelState& model, QWidget* parent)
    : m_Units(book.m_ConnSiteArray),
      m_Transaction(m_Units, m_Transport, &m_Waits),
      m_Host(book, model, parent),
      m_Fetch(m_Units, m_Stills,
              {[this](bool paused) {
                   // Looked up at call time, so the callback may be set after construction.
                   if (m_SetRenderPaused) m_SetRenderPaused(paused);
               },
               [this](int id) { m_Host.ShowMessage(id, LoadFormatted(static_cast<uint32_t>(id), {})); },
               [&model] { return model.m_nVideoStandard.load() == 0; }}),
      m_Factory(MakeDVRMenu1Factory(parent, &m_Stills, [&model] { return model.m_nVideoStandard.load() == 0; })),
      m_pParent(parent) {}

void CRemoteSetupLauncher::OnLogView(int site, int unit) {
    if (m_LogView) return m_LogView(site, unit);
    CLogViewSession session(m_Host, m_Units, m_Transaction, MakeLogViewRunner(m_pParent, m_DateType, m_FullPath));
    // Without a playback callback the log view still runs, but its choice is dropped.
    if (session.Run(site, unit) != CLogViewSession::Outcome::Playback || !m_PlaybackAt) return;
    // The unit's wall clock as it stands, with no zone or daylight-saving guess.
    const int64_t seconds = CLogViewModel::PlaybackSeconds(session.Choice().time);
    // A negative time is not played.
    if (seconds >= 0) m_PlaybackAt(site, unit, seconds, session.Choice().motion, session.LoggedInAtOnce());
}

CRemoteSetupSession::Outcome CRemoteSetupLauncher::Run(int site, int unit) {
    // The still source is read on each run, so SetStillFetch affects the next one.
    CRemoteSetupSession session(m_Host, m_Units, m_Transaction, *m_pStills, m_Factory);
    return session.Run(site, unit);
}
