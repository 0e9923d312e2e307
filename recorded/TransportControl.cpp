/*
 * Turns button presses and slider releases into changes of the shared play state, calls to the
 * local engine or a new remote state. The view mode picks the path: local modes look up a step by
 * play state and command and ApplyLocal carries it out, remote playback stores a remote state, and
 * with nothing open a play button opens the Media selection. OnStop returns the view mode to
 * VIEW_NONE, which is what leads the next play button back to the Media selection.
 */
#include "recorded/TransportControl.h"

#include <algorithm>

#include "app/MainDialogState.h"
#include "platform/StringIds.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackHost.h"
#include "recorded/RecordingOpener.h"

namespace {
// Bit tested in the client permission word; with no permission callback set, opening a file is
// refused.
constexpr int kOpenFilesPermission = 2;

using S = LocalTransportStep;
// A step to a playing state, which makes the slider usable again. The two flags add engine calls
// that only some table cells need.
constexpr S Set(PlayState next, bool resume = false, bool clearPause = false) {
    S s;
    s.action = S::SetState;
    s.next = next;
    s.bEnableSlider = true;
    s.bResume = resume;
    s.bClearPauseInSingle = clearPause;
    return s;
}
constexpr S Reopen() {
    S s;
    s.action = S::Reopen;
    s.bEnableSlider = true;
    return s;
}
// Unlike Set, this leaves the slider as it was and asks for the search areas to be drawn.
constexpr S Paused(PlayState next) {
    S s;
    s.action = S::SetState;
    s.next = next;
    s.bDrawSearchAreas = true;
    return s;
}
constexpr S Nothing() { return S{}; }
constexpr S StopLocal() {
    S s;
    s.action = S::StopLocal;
    return s;
}

// Rows: play state 0 forward, 1 stopped, 2 paused, 3 reverse, 4 search results.
// Columns: play forward, play reverse, pause, stop.
constexpr S kLocalTable[5][4] = {
    {Set(PLAY_FORWARD), Set(PLAY_REVERSE, false, true), Paused(PLAY_PAUSED), StopLocal()},
    {Reopen(), Reopen(), Paused(PLAY_STOPPED), StopLocal()},
    {Set(PLAY_FORWARD, true), Set(PLAY_REVERSE, true), Nothing(), StopLocal()},
    {Set(PLAY_FORWARD, false, true), Set(PLAY_REVERSE), Paused(PLAY_PAUSED), StopLocal()},
    {Reopen(), Reopen(), Nothing(), StopLocal()},
};

bool IsLocal(ViewMode mode) {
    return mode == VIEW_LOCAL_FILE || mode == VIEW_RAW_DISK;
}
}  // namespace

// The column is the command's enum value, so the order of TransportCommand must match the table's
// columns. From the paused row, PlayForward takes column 0, which sets PLAY_FORWARD and resumes
// the engine, while Pause takes column 2 and does nothing.
LocalTransportStep LocalTransport(PlayState from, TransportCommand command) {
    const int row = static_cast<int>(from);
    // A state outside the table gives an empty step instead of an index past its end.
    if (row < 0 || row > 4) return Nothing();
    return kLocalTable[row][static_cast<int>(command)];
}

RemotePlayState RemoteTransport(TransportCommand command) {
    switch (command) {
        case TransportCommand::PlayForward:
            return REMOTE_PLAY_FORWARD;
        case TransportCommand::PlayReverse:
            return REMOTE_PLAY_REVERSE;
        case TransportCommand::Pause:
            return REMOTE_PLAY_PAUSED;
        case TransportCommand::Stop:
            break;
    }
    return REMOTE_PLAY_STOPPED;
}

CTransportControl::CTransportControl(CMainDialogState& state, CPlaybackHost& host, CRecordingOpener& opener,
                                     ITransportView& view)
    : m_State(state), m_Host(host), m_Opener(opener), m_View(view) {}

void CTransportControl::ResetPaging() {
    // The next motion search starts afresh from the current picture.
    if (m_fnResetPaging) m_fnResetPaging();
}

void CTransportControl::Play(TransportCommand command) {
    const PlayState p = command == TransportCommand::PlayForward ? PLAY_FORWARD : PLAY_REVERSE;
    // Runs before the mode is looked at, so a play button resets the paging even when it then
    // plays nothing.
    ResetPaging();
    const ViewMode mode = m_State.GetViewMode();
    if (mode == VIEW_NONE) {
        if (m_View.IsMediaPageActive()) OpenMediaSelection(p);
        return;
    }
    if (IsLocal(mode)) {
        if (!m_View.IsMediaPageActive()) return;
        ApplyLocal(LocalTransport(m_State.GetPlayState(), command), command);
        return;
    }
    if (mode == VIEW_REMOTE_PLAYBACK) {
        if (m_View.IsPlaybackPageActive() && !m_State.IsConnectedOrPaused()) m_View.ConnectPlaybackPage();
        // With the Media page in front, the direction is stored only when OpenMediaSelection
        // returns true; with another page in front it is stored regardless.
        bool setDirection = true;
        if (m_View.IsMediaPageActive()) setDirection = OpenMediaSelection(p);
        if (setDirection) m_State.m_nRemotePlayState.store(RemoteTransport(command));
    }
}

void CTransportControl::ApplyLocal(const LocalTransportStep& step, TransportCommand command) {
    switch (step.action) {
        case LocalTransportStep::None:
            return;
        case LocalTransportStep::StopLocal:
            OnStop();
            return;
        case LocalTransportStep::Reopen:
            m_View.EnablePositionSlider(true);
            OpenMediaSelection(command == TransportCommand::PlayReverse ? PLAY_REVERSE : PLAY_FORWARD);
            // The open's own stop step disabled it: a recording that plays again can be sought.
            if (IsLocal(m_State.GetViewMode())) m_View.EnablePositionSlider(true);
            return;
        case LocalTransportStep::SetState:
            break;
    }
    // The new state is stored before Resume, because the engine's worker acts on it; woken first,
    // it could still see the old one.
    m_State.SetPlayState(step.next);
    if (step.bEnableSlider) m_View.EnablePositionSlider(true);
    MultiReader* engine = m_Host.Reader();
    // With several cells shown the paused slot is kept. The engine pointer may be null, so both
    // engine calls test it.
    if (step.bClearPauseInSingle && engine && m_View.GetDivision() == 1) engine->SetPauseIdc(-1);
    if (step.bResume && engine) engine->Resume();
    if (step.bDrawSearchAreas) m_View.DrawSearchAreas();
}

// In a local mode the table decides, so pausing twice leaves the play state alone. The search
// paging is reset in every mode.
void CTransportControl::OnPause() {
    const ViewMode mode = m_State.GetViewMode();
    if (IsLocal(mode))
        ApplyLocal(LocalTransport(m_State.GetPlayState(), TransportCommand::Pause), TransportCommand::Pause);
    else if (mode == VIEW_REMOTE_PLAYBACK)
        m_State.m_nRemotePlayState.store(REMOTE_PLAY_PAUSED);
    ResetPaging();
}

void CTransportControl::OnStop() {
    const ViewMode mode = m_State.GetViewMode();
    if (IsLocal(mode)) {
        m_State.SetPlayState(PLAY_STOPPED);
        m_View.EnablePositionSlider(false);
        if (MultiReader* engine = m_Host.Reader()) {
            engine->KillThread();
            engine->SetPauseIdc(-1);
        }
        if (m_State.HasMainWindow()) {
            m_Host.SetPositionSlider(0);
            m_View.RefreshScreen();
        }
        // From here a second stop skips this branch and a play button opens the Media selection.
        m_State.SetViewMode(VIEW_NONE);
    } else if (mode == VIEW_REMOTE_PLAYBACK && m_State.m_nRemotePlayState.load() != REMOTE_PLAY_STOPPED) {
        // Skipped when the remote state is already REMOTE_PLAY_STOPPED, so the disconnect request
        // is not repeated.
        m_View.StopRemoteView();
        m_State.m_nRemotePlayState.store(REMOTE_PLAY_STOPPED);
        m_State.SetViewMode(VIEW_NONE);
    }
    // Done in every view mode, even when nothing was playing.
    ResetPaging();
    if (m_pMedia) m_pMedia->ClearOpenItem();
}

int CTransportControl::OnSliderMessage(int controlId, int position) {
    if (controlId == kPositionSliderId) {
        if (MultiReader* engine = m_Host.Reader()) {
            // The percent goes in first, since ComputeSeekPosition takes no argument and has to
            // work from what the engine holds. Without an engine the release is ignored.
            engine->SetSeekPercent(std::clamp(position, 0, 100));
            engine->ComputeSeekPosition();
        }
    } else if (controlId == kSpeedSliderId) {
        // A position of 9 is stored as 5, one of -9 as -5.
        m_State.m_nRemoteSpeed.store(std::clamp(position, -5, 5));
    }
    return 0;
}

// Three kinds of selection are told apart by their texts: one beginning with "Log" goes to the
// disk log hooks, one whose parent ends in a slash is opened by its full path, and the rest become
// the current play file under the root.
bool CTransportControl::OpenMediaSelection(PlayState state) {
    // Taken before the open, which may change the mode; the slider is enabled below only when
    // nothing was open at the start.
    const ViewMode modeBefore = m_State.GetViewMode();
    m_State.SetPlayState(state);
    const MediaSelection sel = m_pMedia ? m_pMedia->Selection() : MediaSelection{};
    // Searching backwards from position 0 can match only at the start, so "Log 3" passes and "My
    // Log" does not.
    if (sel.strText.rfind("Log", 0) == 0) {
        int disk = m_fnFindDisk ? m_fnFindDisk(sel.strParent) : -1;
        if (disk < 0) disk = 0;
        const auto it = std::find(sel.siblings.begin(), sel.siblings.end(), sel.strText);
        if (!sel.bHasParent || it == sel.siblings.end()) {
            m_State.SetPlayState(PLAY_STOPPED);
            return false;
        }
        // The log number is the entry's place among its siblings: the third one gives 2.
        m_nCurrentDiskLog = static_cast<int>(it - sel.siblings.begin());
        if (m_fnPlayDiskLog) m_fnPlayDiskLog(disk, m_nCurrentDiskLog, state);
        if (modeBefore == VIEW_NONE) m_View.EnablePositionSlider(true);
        return true;
    }
    if (sel.strRoot.empty() || sel.strText.empty()) {
        m_State.SetPlayState(PLAY_STOPPED);
        return false;
    }
    if (!m_fnPermission || (m_fnPermission() & kOpenFilesPermission) == 0) {
        m_View.ShowMessage(IDS_NO_FILE_PLAY_PERMISSION);
        return false;
    }
    // The slash shows that the parent is itself a path, so the name is simply appended: "/a/" and
    // "b" give "/a/b".
    if (sel.bHasParent && !sel.strParent.empty() && sel.strParent.back() == '/') {
        // A folder of recordings opened from elsewhere.
        m_Opener.OpenRecordingFile(sel.strParent + sel.strText, sel.item, state);
        return false;
    }
    m_State.SetPlayFile(sel.strRoot + "/", sel.strText);
    m_Opener.OpenCurrentRecording(sel.item, state);
    if (modeBefore == VIEW_NONE) m_View.EnablePositionSlider(true);
    if (!m_View.IsMediaPageActive()) m_View.MakeMediaPageActive();
    return true;
}

void CTransportControl::StopForMediaDrop() {
    OnStop();
    if (m_pMedia) m_pMedia->ClearOpenItem();
}

// The stop comes before the permission check, so a refused drop still ends what was playing. After
// a failed open a second stop clears what the attempt may have set.
bool CTransportControl::DropRecordingFile(const std::string& path, MediaItem item) {
    StopForMediaDrop();
    if (!m_fnPermission || (m_fnPermission() & kOpenFilesPermission) == 0) {
        m_View.ShowMessage(IDS_NO_FILE_PLAY_PERMISSION);
        return false;
    }
    if (!m_Opener.OpenRecordingFile(path, item, PLAY_STOPPED)) {
        StopForMediaDrop();
        m_View.ShowMessage(IDS_FILE_NOT_FOUND_RELOAD);
        return false;
    }
    m_View.EnablePositionSlider(true);
    return true;
}
