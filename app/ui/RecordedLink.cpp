/*
 * Links the main window to recorded playback. Menu entries, transport buttons, slider releases and
 * double-clicks go to a recording opener and a transport control, which are handed this object so
 * that they can reach the screen, tabs and streams through it. Attach builds both helpers and has
 * to run first; WireCommands follows when the window is shown. Window access goes through Dlg, and
 * a null result turns a call into a no-op or a neutral answer.
 */
#include "app/ui/RecordedLink.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

#include "app/ui/ImageSlider.h"
#include "dvr/Downloader.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/CommandIds.h"
#include "platform/Messages.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {
// Positions in the window's tab widget, compared with its current index, so they have to follow
// the order of its pages.
constexpr int kPlaybackTab = 1;
constexpr int kMediaTab = 2;
constexpr int kStatusTextId = 1030;
}  // namespace

CRecordedLink::CRecordedLink() = default;

CRecordedLink::~CRecordedLink() = default;

CMyPellamDlg* CRecordedLink::Dlg() const {
    // The cast gives null for an empty pointer, and also for a window whose own destructor has
    // already finished, so callers need just one test.
    return qobject_cast<CMyPellamDlg*>(m_pDlgObject.data());
}

void CRecordedLink::Attach(CMyPellamDlg& dlg, CMainMenu::Entries& entries) {
    m_pDlgObject = &dlg;
    // The opener is built first because the transport is given it. The way back, from the opener
    // to the transport's OnStop, can only be set once both exist.
    m_pOpener = std::make_unique<CRecordingOpener>(dlg, dlg.Playback(), *this);
    m_pTransport = std::make_unique<CTransportControl>(dlg, dlg.Playback(), *m_pOpener, *this);
    m_pOpener->SetStopHandler([this] { m_pTransport->OnStop(); });
    // Evaluated on each call, so a login or logout takes effect without attaching again. No
    // window, no session or no login all give permission 0.
    m_pTransport->SetClientPermission([this]() -> int {
        const CMyPellamDlg* dlg = Dlg();
        const ISessionState* s = dlg ? dlg->Hooks().pSession : nullptr;
        return s && s->IsLoggedIn() ? s->GetClientPermission() : 0;
    });
    entries.fileOpen = [this] { OnFileOpen(); };
    entries.fileClose = [this] { OnFileClose(); };
    dlg.SetMessageHandler(WM_SLIDER_RELEASED, [this](uintptr_t id, intptr_t pos) -> intptr_t {
        return m_pTransport->OnSliderMessage(static_cast<int>(id), static_cast<int>(pos));
    });
    // Two objects are watched by the same eventFilter: the window for its Show event, the video
    // screen for double-clicks.
    dlg.installEventFilter(this);
    dlg.VideoScreen().installEventFilter(this);
}

void CRecordedLink::WireCommands() {
    CMyPellamDlg* dlg = Dlg();
    // Called on each show but wires only once; a second pass would connect every button again and
    // run its command twice per click. If the command table does not exist yet, m_bWired stays
    // false and the next show tries again.
    if (m_bWired || !dlg || !dlg->Commands()) return;
    m_bWired = true;
    CCommandTable* table = dlg->Commands();
    struct Button {
        int id;
        uint32_t text;
        std::function<void()> run;
    };
    const Button buttons[] = {
        {ID_NEXT_RECORDING, IDS_BUTTON_NEXT_RECORDING, [this] { m_pTransport->OnPlayForward(); }},
        {ID_PREV_RECORDING, IDS_BUTTON_PREV_RECORDING, [this] { m_pTransport->OnPlayReverse(); }},
        {ID_STOP, IDS_BUTTON_STOP, [this] { m_pTransport->OnStop(); }},
        {ID_PAUSE, IDS_BUTTON_PAUSE, [this] { m_pTransport->OnPause(); }},
    };
    for (const Button& b : buttons) {
        // The command is added even if the window has no button with this id.
        table->Add(b.id, LoadText(b.text), b.run);
        // A click goes through the command table instead of calling b.run, so it takes the same
        // path as any other Execute of that command. The id is captured by value because the
        // buttons array is gone when the click comes.
        if (auto* button = qobject_cast<QAbstractButton*>(dlg->Control(b.id)))
            connect(button, &QAbstractButton::clicked, this, [this, id = b.id] {
                if (CMyPellamDlg* d = Dlg(); d && d->Commands()) d->Commands()->Execute(id);
            });
    }
}

bool CRecordedLink::eventFilter(QObject* watched, QEvent* event) {
    CMyPellamDlg* dlg = Dlg();
    if (!dlg) return QObject::eventFilter(watched, event);
    if (watched == m_pDlgObject.data() && event->type() == QEvent::Show) WireCommands();
    if (watched == &dlg->VideoScreen() && event->type() == QEvent::MouseButtonDblClick) {
        // Live channels are the live side's; a played channel is shown alone here.
        auto* e = static_cast<QMouseEvent*>(event);
        const ViewMode mode = dlg->GetViewMode();
        const bool played = mode == VIEW_LOCAL_FILE || mode == VIEW_RAW_DISK || mode == VIEW_REMOTE_PLAYBACK;
        if (e->button() == Qt::LeftButton && played && dlg->GetPlayState() != PLAY_SMART_SEARCH) {
            const QPoint p = e->position().toPoint();
            const int cell = dlg->VideoScreen().CellAtPoint(p.x(), p.y());
            // Looks for the channel shown in the clicked cell by trying all 16: if channel 5 is in
            // cell 2, a double-click there gives cell 2 and the loop stops at 5. A negative cell
            // skips the search, and a cell without a channel does nothing.
            for (int ch = 0; cell >= 0 && ch < 16; ++ch)
                if (dlg->VideoScreen().GetScreenPosition(ch) == cell) {
                    m_pOpener->ShowSingleChannel(0, ch);
                    break;
                }
        }
    }
    // Nothing is consumed here: the show and the double-click still reach the object they were
    // sent to.
    return QObject::eventFilter(watched, event);
}

bool CRecordedLink::OpenRecordingFile(const std::string& path, MediaItem item, int playState) {
    // Before Attach there is no opener, and the answer is false.
    return m_pOpener && m_pOpener->OpenRecordingFile(path, item, playState);
}

bool CRecordedLink::DropRecordingFile(const std::string& path, MediaItem item) {
    if (!m_pTransport) return false;
    // The selection and the playback screen go to channel 0 before the file is handed on. Without
    // a window this step is skipped, but the transport still gets the drop.
    if (CMyPellamDlg* dlg = Dlg()) {
        dlg->SetSelectedChannel(0);
        dlg->VideoScreen().InitPlaybackScreen(0);
    }
    return m_pTransport->DropRecordingFile(path, item);
}

// The page is not kept here, so a call made before Attach has no effect and is not made up for
// later.
void CRecordedLink::SetMediaPage(IMediaPageLink* page) {
    if (m_pOpener) m_pOpener->SetMediaPage(page);
    if (m_pTransport) m_pTransport->SetMediaPage(page);
}

void CRecordedLink::SetSearchHooks(std::function<void()> resetPaging, std::function<void()> clearResults,
                                   std::function<void()> drawAreas) {
    // Both helpers need resetPaging: the opener gets a copy and only the last use moves it. Moving
    // it here could leave the transport with an empty function.
    if (m_pOpener) m_pOpener->SetSearchHooks(resetPaging, std::move(clearResults));
    if (m_pTransport) m_pTransport->SetSearchPagingReset(std::move(resetPaging));
    m_fnDrawAreas = std::move(drawAreas);
}

void CRecordedLink::OnFileOpen() {
    CMyPellamDlg* dlg = Dlg();
    if (!dlg || !m_pOpener) return;
    std::vector<std::string> chosen;
    // A chooser, when set, replaces the file dialog; with either one an empty list ends the
    // command.
    if (m_fnChooser) {
        chosen = m_fnChooser(dlg);
    } else {
        const QStringList files = QFileDialog::getOpenFileNames(
            dlg, LoadText(IDS_TIP_OPEN), QString::fromStdString(dlg->GetFullPath()), LoadText(IDS_OPEN_FILE_FILTER));
        for (const QString& f : files) chosen.push_back(f.toStdString());
    }
    if (chosen.empty()) return;  // cancelled
    m_pOpener->OnFileOpen(chosen);
}

void CRecordedLink::OnFileClose() {
    if (m_pOpener) m_pOpener->OnFileClose();
}

void CRecordedLink::CloseAllLiveStreams() {
    // Needs both the window and its stream hook; if one is missing the request is dropped
    // silently, as in StopRemoteView.
    if (CMyPellamDlg* dlg = Dlg(); dlg && dlg->Hooks().pStreams) dlg->Hooks().pStreams->CloseAllLiveStreams();
}

int CRecordedLink::GetDivision() const {
    CMyPellamDlg* dlg = Dlg();
    // With no window the answer is 16 cells.
    return dlg ? dlg->VideoScreen().GetDivision() : 16;
}

void CRecordedLink::SetDivision(int cells) {
    if (CMyPellamDlg* dlg = Dlg()) dlg->VideoScreen().SetDivision(cells, 1);
}

void CRecordedLink::InitPlaybackScreen(int channel) {
    if (CMyPellamDlg* dlg = Dlg()) dlg->VideoScreen().InitPlaybackScreen(channel);
}

void CRecordedLink::SetImageFormat(int modelCode, bool pal) {
    if (CMyPellamDlg* dlg = Dlg()) dlg->VideoScreen().SetImageFormat(modelCode, pal ? 1 : 0);
}

void CRecordedLink::RefreshScreen() {
    if (CMyPellamDlg* dlg = Dlg()) dlg->VideoScreen().RefreshScreen();
}

void CRecordedLink::EnablePositionSlider(bool enable) {
    if (CMyPellamDlg* dlg = Dlg()) dlg->EnablePositionSlider(enable);
}

void CRecordedLink::SetStatusStopped() {
    CMyPellamDlg* dlg = Dlg();
    if (!dlg) return;
    // The cast also covers a control that is missing or not a label; the text is then left alone.
    if (auto* status = qobject_cast<QLabel*>(dlg->Control(kStatusTextId))) status->setText(LoadText(IDS_STATUS_STOPPED));
}

void CRecordedLink::ShowMessage(int stringId, MessageIcon icon) {
    ::ShowMessageBox(Dlg(), LoadText(static_cast<uint32_t>(stringId)), icon);
}

void CRecordedLink::ShowMessage(int stringId) {
    ShowMessage(stringId, MessageIcon::Exclamation);
}

void CRecordedLink::DrawLocalFrame(bool divided, bool right, const uint32_t* picture) {
    if (CMyPellamDlg* dlg = Dlg()) dlg->VideoScreen().DrawLocalFrame(divided ? 1 : 0, right ? 1 : 0, picture);
}

void CRecordedLink::ShowLiveChannel(int unitSlot, int channel) {
    CMyPellamDlg* dlg = Dlg();
    if (!dlg) return;
    dlg->VideoScreen().InitScreen(unitSlot, channel);
    // Once the screen is set up, each stream slot that has a downloader gets its channel requests
    // reset; empty slots give null and are skipped.
    for (int i = 0; i < CLiveSlots::kStreamSlots; ++i)
        if (CDownloader* p = dlg->Live().GetDownloader(i)) p->ResetChannelRequests();
}

bool CRecordedLink::IsMediaPageActive() const {
    const CMyPellamDlg* dlg = Dlg();
    // False also when the window or its tab widget is missing, so false does not prove that
    // another page is showing.
    return dlg && dlg->TabSheet() && dlg->TabSheet()->currentIndex() == kMediaTab;
}

bool CRecordedLink::IsPlaybackPageActive() const {
    const CMyPellamDlg* dlg = Dlg();
    return dlg && dlg->TabSheet() && dlg->TabSheet()->currentIndex() == kPlaybackTab;
}

void CRecordedLink::MakeMediaPageActive() {
    // Does nothing if the tab widget does not exist yet; the wish is not remembered.
    if (CMyPellamDlg* dlg = Dlg(); dlg && dlg->TabSheet()) dlg->TabSheet()->setCurrentIndex(kMediaTab);
}

void CRecordedLink::ConnectPlaybackPage() {
    // The callback is optional, and without one the call does nothing.
    if (m_fnConnectPlayback) m_fnConnectPlayback();
}

void CRecordedLink::DrawSearchAreas() {
    // Set through SetSearchHooks, which stores it even before Attach.
    if (m_fnDrawAreas) m_fnDrawAreas();
}

void CRecordedLink::StopRemoteView() {
    if (CMyPellamDlg* dlg = Dlg(); dlg && dlg->Hooks().pStreams) dlg->Hooks().pStreams->StopView();
}
