/*
 * Answers the event handler's questions about the main window and carries out the window steps it
 * asks for. The view steps go to m_pRoad when one is set, which then replaces the rest of the
 * method; otherwise they use m_LiveSteps or the dialog itself, or just leave a trace. Without a
 * road, PresetDivision and SetEventPartitionPlayback merely store flags that ShowChannelAlone and
 * ConnectPlaybackUnit read, so they must be called before those.
 */
#include "app/ui/EventWindowSide.h"

#include <QApplication>
#include <QFileDialog>
#include <QThread>

#include "app/MyPellamApp.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/Trace.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

CEventWindowSide::CEventWindowSide(CMyPellamDlg& dlg, PopupTextFn fnPopupText)
    : m_Dlg(dlg), m_fnPopupText(std::move(fnPopupText)) {}

EventRouteFacts CEventWindowSide::RouteFacts() {
    EventRouteFacts f;
    // A hidden window counts as minimised too: hidden sets both this and bInTray, while a window
    // minimised to the task bar sets only this one.
    f.window.bMinimized = m_Dlg.isMinimized() || !m_Dlg.isVisible();
    // Hidden (not minimised) is where the close box puts the window: the tray.
    f.window.bInTray = !m_Dlg.isVisible() && !m_Dlg.isMinimized();
    QWidget* active = QApplication::activeWindow();
    // False when another application is active, since active is then null, and also when a
    // separate dialog of this program is in front.
    f.window.bInFront = active && active->window() == &m_Dlg;
    f.nDateType = m_Dlg.App().GetDateType();
    // Evaluated when it is called, not now, so it sees the screen of that moment; this object must
    // still exist by then.
    f.isShownAlone = [this](const UnitInfo& unit, int nParameter) {
        if (m_Dlg.VideoScreen().GetDivision() != 1) return false;
        // The first downloader that matches the unit's address and port decides the answer. With a
        // division of 1, position 0 is the one visible cell.
        for (int slot = 0; slot < CLiveSlots::kStreamSlots; ++slot) {
            CDownloader* d = m_Dlg.Live().GetDownloader(slot);
            if (d && d->MatchesUnit(unit.address, unit.port))
                return m_Dlg.VideoScreen().GetUnitScreenPosition(d->GetScreenUnit(), nParameter) == 0;
        }
        return false;
    };
    return f;
}

// showNormal also brings back a hidden or minimised window; raising and activating alone, as in
// BringToFront, would not.
void CEventWindowSide::Restore() {
    m_Dlg.showNormal();
    m_Dlg.raise();
    m_Dlg.activateWindow();
}

void CEventWindowSide::BringToFront() {
    m_Dlg.raise();
    m_Dlg.activateWindow();
}

void CEventWindowSide::PostPopup(const std::string& strText, int nKind) {
    // The text is stored before the message is posted, so it is in place when the popup is shown.
    if (m_fnPopupText) m_fnPopupText(strText);
    PostToMainDialog(WM_EVENT_POPUP, static_cast<uintptr_t>(nKind), 0);
}

bool CEventWindowSide::IsExportRunning() const {
    return m_Dlg.IsJobRunning();
}

void CEventWindowSide::ShowMessage(uint32_t nId) {
    ShowMessageBox(&m_Dlg, LoadText(nId));
}

bool CEventWindowSide::AskReplace(const std::string&) {
    return ShowMessageBox(&m_Dlg, LoadText(IDS_FILE_EXISTS_REPLACE), MessageIcon::Question, MessageButtons::YesNo) ==
           IDYES;
}

// strPath goes in as the proposed name and comes out as the chosen one; on cancel it is unchanged.
bool CEventWindowSide::AskSavePath(std::string& strPath) {
    QFileDialog dlg(&m_Dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix: "events" becomes "events.log".
    dlg.setDefaultSuffix(QStringLiteral("log"));
    dlg.setNameFilter(LoadText(IDS_EVENT_LIST_FILTER));
    dlg.selectFile(FromUtf8(strPath));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    strPath = dlg.selectedFiles().front().toStdString();
    return true;
}

void CEventWindowSide::Pause(int ms) {
    // Blocks the calling thread, which handles no events meanwhile, so the time should stay short.
    QThread::msleep(static_cast<unsigned long>(ms));
}

void CEventWindowSide::LeaveCurrentView() {
    if (m_pRoad) return m_pRoad->LeaveCurrentView();
    const ViewMode mode = m_Dlg.GetViewMode();
    // Streams are closed only for a connected live or remote playback view; in other modes nothing
    // happens.
    if ((mode == VIEW_LIVE || mode == VIEW_REMOTE_PLAYBACK) && m_Dlg.IsConnected()) m_Dlg.Live().CloseAllLiveStreams();
}

void CEventWindowSide::RefreshLiveTree() {
    if (m_pRoad) return m_pRoad->RefreshLiveTree();
    if (m_LiveSteps.refreshTree) return m_LiveSteps.refreshTree();
    TRACE("events: Live tree refresh (no Live page)\n");
}

void CEventWindowSide::ConnectSiteLive(int nSite) {
    if (m_pRoad) return m_pRoad->ConnectSiteLive(nSite);
    // The road has first claim, then the live steps; with neither, the request is only traced.
    if (m_LiveSteps.connectSite) return m_LiveSteps.connectSite(nSite);
    TRACE("events: connect site %d live (no live connection management)\n", nSite);
}

bool CEventWindowSide::IsConnected() const {
    if (m_pRoad) return m_pRoad->IsConnected();
    return m_Dlg.IsConnected();
}

void CEventWindowSide::WalkSiteItems(int nSite) {
    if (m_pRoad) return m_pRoad->WalkSiteItems(nSite);
    (void)nSite;
    TRACE("events: live site item %d (no Live page)\n", nSite);
}

void CEventWindowSide::ShowChannelAlone(int nUnitSlot, int nChannel, bool bRedraw) {
    if (m_pRoad) return m_pRoad->ShowChannelAlone(nUnitSlot, nChannel, bRedraw);
    const bool bPreset = m_bPreset;
    // The preset counts for one call. It is cleared before the early returns so that a skipped
    // call does not pass it on to the next.
    m_bPreset = false;
    if (m_Dlg.m_bSearchRunning.load()) return;
    CVideoScreen& screen = m_Dlg.VideoScreen();
    // A screen already showing one channel is left alone unless a preset was made. With division 4
    // the method goes on either way; with division 1 it goes on only after PresetDivision.
    if (screen.GetDivision() == 1 && !bPreset) return;
    m_Dlg.SetSelectedChannel(nChannel);
    screen.SetDivision(1, bRedraw ? 1 : 0);
    const ViewMode mode = m_Dlg.GetViewMode();
    // Live needs both unit and channel, playback just the channel. When not connected, only the
    // selected channel and the division change.
    if (mode == VIEW_LIVE && m_Dlg.IsConnected()) {
        m_Dlg.SetSelectedUnit(nUnitSlot);
        screen.InitScreen(nUnitSlot, nChannel);
    } else if (mode == VIEW_REMOTE_PLAYBACK && m_Dlg.IsConnected()) {
        screen.InitPlaybackScreen(nChannel);
    }
    if (bRedraw) screen.RefreshScreen();
}

void CEventWindowSide::StopCurrentView() {
    if (m_pRoad) return m_pRoad->StopCurrentView();
    // Unlike LeaveCurrentView, this leaves a live view running.
    if (m_Dlg.GetViewMode() == VIEW_REMOTE_PLAYBACK) m_Dlg.Live().CloseAllLiveStreams();
}

bool CEventWindowSide::ConnectPlaybackUnit(int nUnitIndex, const EventPlaybackTime& t) {
    if (m_pRoad) return m_pRoad->ConnectPlaybackUnit(nUnitIndex, t);
    // The partition flag travels with the request. It is not cleared here, unlike the preset, and
    // holds until SetEventPartitionPlayback changes it.
    if (m_LiveSteps.playback) return m_LiveSteps.playback(nUnitIndex, t, m_bEventPartition);
    TRACE("events: remote playback of unit %d at %04d-%02d-%02d %02d:%02d:%02d (no live connection management)\n",
          nUnitIndex, t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond);
    // False tells the caller that no playback was started.
    return false;
}

void CEventWindowSide::MarkConnectedUnit(int nUnitIndex) {
    if (m_pRoad) return m_pRoad->MarkConnectedUnit(nUnitIndex);
    (void)nUnitIndex;
}

void CEventWindowSide::PresetDivision() {
    if (m_pRoad) return m_pRoad->PresetDivision();
    // Lets the next ShowChannelAlone go through even if the division is already 1.
    m_bPreset = true;
}

void CEventWindowSide::SetEventPartitionPlayback(bool bOn) {
    if (m_pRoad) return m_pRoad->SetEventPartitionPlayback(bOn);
    m_bEventPartition = bOn;
}
