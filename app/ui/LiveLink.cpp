/*
 * Connects the live controller, the camera control, the clip recorder and the Live page to the
 * main dialog, mostly by callbacks. Attach must come first: it creates the controller that the
 * page and the hooks use, and an event filter then adds the page when the dialog is shown.
 * Requests from the controller come back through the view methods, which pass them to the dialog
 * or the page and do nothing once that is gone. Remote playback started from events or from the
 * Log View ends in the same controller call and the same started hook.
 */
#include "app/ui/LiveLink.h"

#include <QApplication>
#include <QEvent>
#include <QTabWidget>

#include "addressbook/ui/UnitLoginDlg.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/SkinArt.h"
#include "dvr/EventWatch.h"
#include "dvr/ui/PageLive.h"
#include "platform/LocalTime.h"
#include "platform/Messages.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

CLiveLink::CLiveLink(CAddressBook& book) : m_Book(book) {
    m_Book.AddSessionListener(this);
}

// Takes the link off the book's listener list, so that no session change reaches a dead object.
// Then each wait cursor still pushed is popped, because the override cursors belong to the whole
// application.
CLiveLink::~CLiveLink() {
    m_Book.RemoveSessionListener(this);
    while (m_nBusy > 0) SetBusy(false);
}

void CLiveLink::Attach(CMyPellamDlg& dlg, CEventWatch* pWatch) {
    m_pDlg = &dlg;
    m_pWatch = pWatch;
    m_pConnect = std::make_unique<CLiveConnect>(dlg, dlg.Live(), m_Book, *this);
    m_pPtz = std::make_unique<CPtzControl>(dlg, dlg.Live(), m_Book, [this] {
        // Answers true only while the left pane's first tab, the Live page's, is in front.
        return m_pDlg && m_pDlg->TabSheet() && m_pDlg->TabSheet()->currentIndex() == 0;
    });
    // The saved channels of the live streams go into clips in the download folder.
    m_pClips = std::make_unique<CLiveClipRecorder>(
        dlg, [&dlg](int slot) { return static_cast<int>(dlg.Live().GetSaveMask(0, slot)); },
        [&dlg](int slot) { return dlg.Live().GetLiveUnit(slot).nModelCode; });
    m_pClips->SetWriteErrorHandler([this](const std::string& path) {
        // From a stream thread: shown by the window's own thread.
        QMetaObject::invokeMethod(
            this, [this, path] { ShowMessageBox(m_pDlg, FormatText(IDS_ERROR_WRITING_FILE, path), MessageIcon::Stop); },
            Qt::QueuedConnection);
    });
    // The sink is a raw pointer; m_pClips stays the owner, so the recorder has to live as long as
    // streams can use it.
    dlg.Live().SetClipSink(m_pClips.get());
    m_pPtz->SetBusyHooks([this](bool busy) {
        SetBusy(busy);
        if (m_pDlg) m_pDlg->UpdateControlPanel(busy ? 0 : 1);
    });
    // Clearing the pointer is what makes the m_pDlg checks in the callbacks and view methods work.
    // With this as context, Qt drops the connection if the link goes first.
    QObject::connect(&dlg, &QObject::destroyed, this, [this] { m_pDlg = nullptr; });
    dlg.SetMessageHandler(WM_LIVE_SLOT_ENDED, [this](uintptr_t w, intptr_t) {
        return m_pConnect->OnLiveSlotEnded(static_cast<int>(w));
    });
    // Streams closed by anyone (log-out, Stop, shut-down) leave no unit live.
    dlg.Live().SetScreenRefresh([this] {
        // The live flags are forgotten before the tree is refreshed, so that it does not show
        // closed units as live. The outside hook comes last and finds both up to date.
        if (!m_pDlg) return;
        m_pDlg->VideoScreen().RefreshScreen();
        m_pConnect->ForgetLiveFlags();
        RefreshLiveTree();
        if (m_fnStreamsClosed) m_fnStreamsClosed();
    });
    // A double click on a live channel shows it alone.
    dlg.VideoScreen().SetShowSingleChannel([this](int unit, int channel) {
        if (!m_pDlg) return;
        // The screen is cut to one cell first; InitScreen then starts the mapping at the clicked
        // channel, which makes it the one shown.
        m_pDlg->VideoScreen().SetDivision(1, 1);
        m_pDlg->SetSelectedUnit(unit);
        m_pDlg->SetSelectedChannel(channel);
        m_pDlg->VideoScreen().InitScreen(unit, channel);
        m_pConnect->ResetChannelRequests();
        m_pDlg->VideoScreen().RefreshScreen();
    });
    dlg.installEventFilter(this);
}

void CLiveLink::Attach(CMyPellamDlg& dlg, CEventWatchLink& events) {
    // Runs first because it creates m_pConnect, which the callbacks below use.
    Attach(dlg, &events.Watch());
    events.SetLiveHooks([this] { RefreshLiveTree(); },
                        [this](int site) {
                            if (m_pConnect) m_pConnect->ReconnectLastSite(site);
                        });
    // An alarm connects its site live; the event list's Playback opens the unit's recordings.
    CEventWindowSide::LiveSteps steps;
    // These steps capture this, so the link must outlive their use by the event side.
    steps.refreshTree = [this] { RefreshLiveTree(); };
    steps.connectSite = [this](int site) {
        if (m_pConnect) m_pConnect->ConnectSiteLive(site, true);
    };
    steps.playback = [this](int unit, const EventPlaybackTime& t, bool partition) {
        if (!m_pConnect) return false;
        SearchStartTime start;
        start.nYear = t.nYear;
        start.nMonth = t.nMonth;
        start.nDay = t.nDay;
        start.nHour = t.nHour;
        start.nMinute = t.nMinute;
        start.nSecond = t.nSecond;
        // Only a result of 1 counts as connected. The started hook runs just in that case, before
        // the caller gets its answer.
        const bool ok = m_pConnect->ConnectPlaybackUnit(unit, start, partition) == 1;
        if (ok && m_fnPlaybackStarted) m_fnPlaybackStarted(unit);
        return ok;
    };
    events.SetLiveSteps(std::move(steps));
}

bool CLiveLink::eventFilter(QObject* watched, QEvent* event) {
    // A dialog can be shown many times; EnsurePage returns the existing page after the first. The
    // event is not consumed, so the dialog still handles it.
    if (m_pDlg && watched == m_pDlg && event->type() == QEvent::Show) EnsurePage();
    return QObject::eventFilter(watched, event);
}

CPageLive* CLiveLink::EnsurePage() {
    // Returns the existing page, or null while there is no dialog or tab sheet; a later call can
    // then still create it.
    if (m_pPage || !m_pDlg || !m_pDlg->TabSheet()) return m_pPage;
    auto* page = new CPageLive(m_Book, *m_pConnect, *m_pDlg, &m_pDlg->VideoScreen());
    CPageLive::Hooks hooks;
    hooks.endSlot = [this](int slot) {
        // Posted, not called directly, so the controller's OnLiveSlotEnded runs later from the
        // dialog's message handling and not inside the page's own call.
        if (m_pDlg) m_pDlg->MessageSink().PostMessage(WM_LIVE_SLOT_ENDED, static_cast<uintptr_t>(slot), 0);
    };
    if (m_pWatch)
        hooks.watch = [this](int site, int unit, bool on) {
            // The success codes differ: 2 for switching off, 1 for switching on. Switching on
            // needs the log-in first, and a failed log-in stops before any watch is requested.
            if (!on) return m_pWatch->WatchConnectUnit(site, unit, false) == 2;
            return m_pWatch->LoginUnitForWatch(site, unit) == 1 && m_pWatch->WatchConnectUnit(site, unit, true) == 1;
        };
    m_pSetup = std::make_unique<CRemoteSetupLauncher>(m_Book, m_pDlg->m_Model, page);
    CMyPellamDlg* dlg = m_pDlg;
    m_pSetup->m_SetRenderPaused = [dlg](bool on) { dlg->SetRenderPaused(on); };
    m_pSetup->m_DateType = [dlg] { return dlg->App().GetDateType(); };
    m_pSetup->m_FullPath = [dlg] { return dlg->GetFullPath(); };
    m_pSetup->Host().m_StopLocalPlayback = [dlg] { dlg->Playback().StopLocalPlayback(); };
    // The Log View's Playback: the unit's recordings from the event's time.
    m_pSetup->m_PlaybackAt = [this](int site, int unit, int64_t seconds, int motion, bool) {
        // The two indexes come from the connection list and are checked against its present size,
        // because the list may have changed since the Log View got them.
        if (!m_pConnect || site < 0 || static_cast<size_t>(site) >= m_Book.m_ConnSiteArray.size()) return;
        const ConnSite& s = m_Book.m_ConnSiteArray[static_cast<size_t>(site)];
        if (unit < 0 || static_cast<size_t>(unit) >= s.units.size()) return;
        const ConnUnit& u = s.units[static_cast<size_t>(unit)];
        // ConnectPlaybackUnit takes an address-book index, not a place in the connection list, so
        // the unit is looked up by host and port. If it is not found, or the time cannot be
        // converted, nothing is started.
        const int book = m_Book.FindUnitForLink(u.host, u.port);
        DvrTime t;
        if (book < 0 || !DvrTimeFromSeconds(seconds, t)) return;
        SearchStartTime start;
        start.nYear = t.nYear;
        start.nMonth = t.nMonth;
        start.nDay = t.nDay;
        start.nHour = t.nHour;
        start.nMinute = t.nMinute;
        start.nSecond = t.nSecond;
        if (m_pConnect->ConnectPlaybackUnit(book, start, motion != 0) == 1 && m_fnPlaybackStarted)
            m_fnPlaybackStarted(book);
    };
    hooks.logView = [this](int site, int unit) { m_pSetup->OnLogView(site, unit); };
    hooks.remoteSetup = [this](int site, int unit) { m_pSetup->OnTreeConfigure(site, unit); };
    page->SetHooks(hooks);
    const qreal dpr = m_pDlg->devicePixelRatioF();
    page->SetDragCursors(SkinArt::Picture(IDC_DROP_CURSOR, dpr), SkinArt::Picture(IDC_NO_DROP_CURSOR, dpr));
    // Adding the page may move the selection, so the current tab is remembered and set again. With
    // no tab selected the index is -1 and tab 0 is taken.
    const int current = m_pDlg->TabSheet()->currentIndex();
    m_pDlg->SetLeftPage(0, page);
    m_pDlg->TabSheet()->setCurrentIndex(current < 0 ? 0 : current);
    // Set before the page initialises, so that a tree refresh requested meanwhile already reaches
    // it.
    m_pPage = page;
    page->EnsureInitialised();
    return page;
}

void CLiveLink::OnSessionChanged() {
    // Told before the log-in has loaded the user's book: rebuilt once it is done.
    QMetaObject::invokeMethod(
        this, [this] {
            // Checked when the queued call runs, not when it was queued: the QPointer turns null
            // if the page was deleted in between.
            if (m_pPage) m_pPage->InitLiveTree();
        },
        Qt::QueuedConnection);
}

void CLiveLink::SetDivision(int nCells) {
    if (m_pDlg) m_pDlg->VideoScreen().SetDivision(nCells, 1);
}

void CLiveLink::InitScreen(int nSlot, int nStartChannel) {
    if (m_pDlg) m_pDlg->VideoScreen().InitScreen(nSlot, nStartChannel);
}

void CLiveLink::InitPlaybackScreen(int nStartChannel) {
    if (m_pDlg) m_pDlg->VideoScreen().InitPlaybackScreen(nStartChannel);
}

void CLiveLink::SetImageFormat(int nModelCode, int bPal) {
    if (m_pDlg) m_pDlg->VideoScreen().SetImageFormat(nModelCode, bPal);
}

void CLiveLink::RefreshScreen() {
    if (m_pDlg) m_pDlg->VideoScreen().RefreshScreen();
}

void CLiveLink::RefreshLiveTree() {
    if (m_pPage) m_pPage->RefreshLiveTree();
}

void CLiveLink::RefreshUnitItem(int nSite, int nUnit) {
    if (m_pPage) m_pPage->RefreshUnitItem(nSite, nUnit);
}

void CLiveLink::CloseLocalFile() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->CloseLocalFile();
}

bool CLiveLink::AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) {
    CUnitLoginDlg dlg;
    // On cancel both output strings keep what the caller had in them.
    if (dlg.ShowForAddress(QString::fromStdString(strBase)) != QDialog::Accepted) return false;
    strId = dlg.UserId();
    strPassword = dlg.Password();
    return true;
}

void CLiveLink::ShowUnitMessage(uint32_t nId, const std::string& strUnit) {
    ShowMessageBox(m_pDlg, FormatText(nId, strUnit));
}

// Calls may nest: after two true and one false the count is 1 and the wait cursor stays. A false
// at count 0 is ignored, since it would pop a cursor that another part of the program had set.
void CLiveLink::SetBusy(bool bBusy) {
    if (bBusy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_nBusy;
    } else if (m_nBusy > 0) {
        QApplication::restoreOverrideCursor();
        --m_nBusy;
    }
}
