#include "app/ui/MyPellamDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "app/MyPellamApp.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AppResources.h"
#include "app/ui/LanguageDlg.h"
#include "app/ui/PostedMessageEvent.h"
#include "app/ui/SplashWindow.h"
#include "platform/DataFiles.h"
#include "platform/NetworkInfo.h"
#include "recorded/WatermarkValue.h"
#include "uikit/AccessibleNames.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/PageBase.h"
#include "uikit/UiText.h"

namespace {
int g_nStartupWaitMs = 2000;
}  // namespace

void CMyPellamDlg::SetStartupWaitMs(int ms) {
    g_nStartupWaitMs = ms;
}

CMyPellamDlg::CMyPellamDlg(CMyPellamApp& app, CMainDialogHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_App(app),
      m_csCodec(CodecMutex()),
      m_Screen(this),
      m_PlaybackSink(&m_Screen, [this] { RedrawScreenNow(); }),
      m_CodecThread(*this, m_FrameQueue, m_Screen, MakeCodecDecoder(m_Codec)),
      m_Hooks(WithOwnParts(hooks)),
      m_Shutdown(*this, m_Hooks),
      m_Sink(this) {
    setObjectName(QStringLiteral("CMyPellamDlg"));
    m_Screen.setObjectName(QStringLiteral("screen1115"));
    m_Screen.setMinimumSize(320, 240);
    m_Screen.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_Screen.SetOwnerDialog(this);
    m_Screen.SetDivision(16, 1);
    // The download folder starts as the program's folder; initialisation
    // replaces it.
    SetFullPath(DataDirectory() + "/");
}

CMyPellamDlg::~CMyPellamDlg() {
    // The window's destruction steps when the modal loop was not used.
    OnDestroy();
    // Every worker thread is stopped and joined before anything is saved.
    m_Shutdown.AfterModalLoop();
    // No thread posts any more: drop what is still queued for this window.
    SetMainDialogSink(nullptr);
    QCoreApplication::removePostedEvents(this, CPostedMessageEvent::EventType());
}

int CMyPellamDlg::DoModal() {
    if (!m_bInitialised) OnInitDialog();
    int result = exec();
    OnDestroy();
    return result;
}

void CMyPellamDlg::WaitStartup(int ms) {
    // The splash keeps painting; nothing the user does is taken meanwhile.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

CMainDialogHooks CMyPellamDlg::WithOwnParts(CMainDialogHooks hooks) {
    if (!hooks.pRenderThread) hooks.pRenderThread = this;
    if (!hooks.pStreams) hooks.pStreams = this;
    if (!hooks.pRecorded) hooks.pRecorded = this;
    return hooks;
}

bool CMyPellamDlg::OnInitDialog() {
    if (m_bInitialised) return true;
    m_bInitialised = true;
    m_bHasWindow.store(true);
    InitAppResources();
    SetMainDialogSink(&m_Sink);
    SetMessageBoxMainWindow(this);

    CSplashWindow::EnableSplash(true);
    CSplashWindow::ShowSplashScreen(this);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);

    WaitStartup(g_nStartupWaitMs);

    setWindowTitle(DialogCaption(IDD));
    setWindowIcon(QIcon(QStringLiteral(":/qdvr/icon.png")));

    if (m_Hooks.pAccounts) m_Hooks.pAccounts->LoadUserFile();

    BuildSkin();
    UpdateControlPanel(0);
    if (m_pTabSheet) m_pTabSheet->setCurrentIndex(0);
    m_Screen.InitMemoryDC(0);
    if (m_pStatusText) m_pStatusText->hide();

    // The start-up login runs once the modal loop runs.
    m_Sink.PostMessage(WM_STARTUP_LOGIN, 0, 0);

    CSettingsStore& settings = m_App.Settings();
    ReadUserSet(settings, m_App);
    m_strLocalIP = LocalIpText();
    if (m_Hooks.pRecorded) m_Hooks.pRecorded->BuildCrc32Table();
    CheckDownloadFolder(settings, DataDirectory());
    if (m_Hooks.pRecorded && !GetFullPath().empty()) m_Hooks.pRecorded->UpdateMediaTab();
    if (m_pTabSheet && m_pTabSheet->currentIndex() != 0) m_pTabSheet->setCurrentIndex(0);

    if (m_nSavedWidth != 0 && m_nSavedHeight != 0) {
        resize(m_nSavedWidth, m_nSavedHeight);
        move(0, 0);
    }
    int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    m_nFrameTop = caption + (m_pMenu ? m_pMenu->sizeHint().height() : 0) + 8;

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        QSize size = frameGeometry().size().isValid() ? frameGeometry().size() : this->size();
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }

    m_RepaintTimer.start(kRepaintMs, this);

    std::string mac;
    switch (LocalMacText(mac)) {
        case MacLookup::Ok:
            break;
        case MacLookup::NoAdapter:
            ::ShowMessageBox(this, LoadText(IDS_NO_ADAPTER_INFO));
            break;
        case MacLookup::NotSupported:
            ::ShowMessageBox(this, LoadText(IDS_ADAPTER_QUERY_UNSUPPORTED));
            break;
    }
    m_strMacAddress = mac;
    NameAccessibles(this);
    return true;
}

void CMyPellamDlg::BuildSkin() {
    // The template's size: 582 x 407 dialog units.
    resize(873, 661);
    setMinimumSize(640, 480);

    m_pMenu = new QMenuBar(this);
    m_pCommands = new CCommandTable(this);
    MenuPopup(0)->addAction(m_pCommands->Add(ID_APP_EXIT, MenuText(kMenuId, ID_APP_EXIT), [this] { OnAppExit(); }));
    MenuPopup(1)->addAction(m_pCommands->Add(ID_LANGUAGE, MenuText(kMenuId, ID_LANGUAGE), [this] { OnLanguage(); }));
    MenuPopup(3)->addAction(m_pCommands->Add(ID_APP_ABOUT, MenuText(kMenuId, ID_APP_ABOUT), [this] { OnAppAbout(); }));

    m_pTabSheet = new QTabWidget(this);
    m_pTabSheet->setObjectName(QStringLiteral("sheet"));
    m_pTabSheet->setFixedWidth(kLeftPaneWidth);
    for (uint32_t page : {439u, 294u, 442u}) {
        auto* blank = new CPageBase(page, m_pTabSheet);
        m_pTabSheet->addTab(blank, blank->CaptionText());
    }

    m_pStatusText = new QLabel(this);
    m_pStatusText->setObjectName(QStringLiteral("static1030"));
    m_pStatusText->setEnabled(false);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(2, 2, 2, 2);
    body->setSpacing(4);
    body->addWidget(m_pTabSheet);
    body->addWidget(&m_Screen, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setMenuBar(m_pMenu);
    outer->addLayout(body, 1);
    outer->addWidget(m_pStatusText);
}

QMenu* CMyPellamDlg::MenuPopup(int index) {
    if (!m_pMenu || index < 0 || index >= kMenuPopups) return nullptr;
    if (!m_pPopups[index]) {
        auto* popup = new QMenu(MenuText(kMenuId, CLanguageFile::PopupKey(index)), m_pMenu);
        // Keep the popups in their menu order whatever order they are made in.
        QAction* before = nullptr;
        for (int i = index + 1; i < kMenuPopups && !before; ++i)
            if (m_pPopups[i]) before = m_pPopups[i]->menuAction();
        m_pMenu->insertMenu(before, popup);
        m_pPopups[index] = popup;
        if (m_pCommands) m_pCommands->WatchPopup(popup);
    }
    return m_pPopups[index];
}

QAction* CMyPellamDlg::FindMenuCommand(int id) const {
    for (QMenu* popup : m_pPopups) {
        if (!popup) continue;
        for (QAction* a : popup->actions())
            if (a->data().isValid() && a->data().toInt() == id) return a;
    }
    return nullptr;
}

void CMyPellamDlg::EnableMenuCommand(int id, bool enable) {
    if (QAction* a = FindMenuCommand(id)) a->setEnabled(enable);
}

void CMyPellamDlg::SetLeftPage(int tab, QWidget* page) {
    if (!m_pTabSheet || !page || tab < 0 || tab >= m_pTabSheet->count()) return;
    QString title = m_pTabSheet->tabText(tab);
    QWidget* old = m_pTabSheet->widget(tab);
    m_pTabSheet->removeTab(tab);
    delete old;
    m_pTabSheet->insertTab(tab, page, title);
}

intptr_t CMyPellamDlg::OnStartupLogin() {
    ++m_nStartupLogins;
    bool ok = m_fnLoginDialog ? m_fnLoginDialog(*this) : false;
    if (!ok) {
        m_bLoggedIn.store(false);
        m_bAdminLoggedIn.store(false);
    }
    EnableMenuCommand(ID_ADD_USER, m_bAdminLoggedIn.load() && m_bLoggedIn.load());
    if (m_pTabSheet) m_pTabSheet->setCurrentIndex(0);
    return 1;
}

void CMyPellamDlg::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    // From here on the workers draw nothing and the render thread ends.
    m_bHasWindow.store(false);
    m_Shutdown.OnDestroy();
    m_RepaintTimer.stop();
}

void CMyPellamDlg::customEvent(QEvent* e) {
    if (e->type() != CPostedMessageEvent::EventType()) {
        QDialog::customEvent(e);
        return;
    }
    auto* msg = static_cast<CPostedMessageEvent*>(e);
    if (msg->Message() == WM_STARTUP_LOGIN) {
        OnStartupLogin();
        return;
    }
    auto it = m_Handlers.find(msg->Message());
    if (it != m_Handlers.end()) it->second(msg->WParam(), msg->TakeLParam());
}

void CMyPellamDlg::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_RepaintTimer.timerId()) {
        OnTimer();
        return;
    }
    QDialog::timerEvent(e);
}

void CMyPellamDlg::OnTimer() {
    // The render thread draws off screen; this shows it.
    m_Screen.update();
}

void CMyPellamDlg::keyPressEvent(QKeyEvent* e) {
    // Esc never closes the main window.
    if (e->key() == Qt::Key_Escape && !m_bFullScreen.load()) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CMyPellamDlg::OnRenderPaused() {
    if (m_bHasWindow.load()) m_Screen.ClearFrameBuffers();
}

void CMyPellamDlg::EnablePositionSlider(bool) {}

void CMyPellamDlg::UpdateControlPanel(int) {}

void CMyPellamDlg::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMyPellamDlg::OnLanguage() {
    CLanguageDlg dlg(0, m_App, this);
    dlg.exec();
}

void CMyPellamDlg::OnAppExit() {
    close();
}

// ---- render thread ----

int CMyPellamDlg::StartCodecThread() {
    // One that ended by itself (its last stream closed) is joined first.
    return m_CodecThread.StartCodecThread();
}

void CMyPellamDlg::KillCodecThread() {
    m_App.SetChannelCapacity(16);
    m_CodecThread.KillCodecThread();
}

// ---- stream slots ----

CDownloader* CMyPellamDlg::GetDownloader(int nSlot) const {
    if (nSlot < 0 || nSlot >= kStreamSlots) return nullptr;
    return m_pDownloader[static_cast<size_t>(nSlot)].get();
}

CRenderSource* CMyPellamDlg::GetStreamSlot(int nSlot) const {
    return GetDownloader(nSlot);
}

CDownloader* CMyPellamDlg::OpenLiveSlot(int nSite, int nSlot, const DownloaderUnit& unit) {
    if (nSlot < 0 || nSlot >= kStreamSlots) return nullptr;
    CloseStreamSlot(nSlot);
    auto client = std::make_unique<CDownloader>(nSite, nSlot, unit, *this, m_FrameQueue, m_Screen);
    CDownloader* p = client.get();
    {
        std::lock_guard<std::mutex> lock(m_csFrameQueue);
        m_pDownloader[static_cast<size_t>(nSlot)] = std::move(client);
    }
    if (p->StartLive() != 1) {
        CloseStreamSlot(nSlot);
        return nullptr;
    }
    return p;
}

void CMyPellamDlg::CloseStreamSlot(int nSlot) {
    if (nSlot < 0 || nSlot >= kStreamSlots) return;
    std::unique_ptr<CDownloader> old;
    if (CDownloader* p = GetDownloader(nSlot)) {
        p->Stop();
        p->CloseHandles();
    }
    {
        std::lock_guard<std::mutex> lock(m_csFrameQueue);
        old = std::move(m_pDownloader[static_cast<size_t>(nSlot)]);
    }
    // Its thread may be waiting for the frame lock: deleted outside it.
    old.reset();
}

void CMyPellamDlg::StopAllStreamClients() {
    for (auto& p : m_pDownloader) {
        if (!p) continue;
        p->Stop();
        p->CloseHandles();
    }
}

void CMyPellamDlg::DeleteAllStreamClients() {
    for (int i = 0; i < kStreamSlots; ++i) CloseStreamSlot(i);
}

void CMyPellamDlg::SetLiveUnit(int nSlot, const LiveUnitView& view, uint16_t wSaveMask) {
    if (nSlot < 0 || nSlot >= kStreamSlots) return;
    LiveUnitSlot& u = m_LiveUnits[static_cast<size_t>(nSlot)];
    u.bLive.store(view.bLive);
    u.wViewMask.store(view.wViewMask);
    u.wSaveMask.store(wSaveMask);
    u.nModelCode.store(view.nModelCode);
}

void CMyPellamDlg::SetLiveUnitCount(int nCount) {
    m_nLiveUnitCount.store(std::clamp(nCount, 0, static_cast<int>(kStreamSlots)));
}

LiveUnitView CMyPellamDlg::GetLiveUnit(int nUnit) const {
    LiveUnitView v;
    if (nUnit < 0 || nUnit >= kStreamSlots) return v;
    const LiveUnitSlot& u = m_LiveUnits[static_cast<size_t>(nUnit)];
    v.bLive = u.bLive.load();
    v.wViewMask = u.wViewMask.load();
    v.nModelCode = u.nModelCode.load();
    return v;
}

uint16_t CMyPellamDlg::GetLiveViewMask(int nSlot) const {
    if (nSlot < 0 || nSlot >= kStreamSlots) return 0;
    return m_LiveUnits[static_cast<size_t>(nSlot)].wViewMask.load();
}

uint16_t CMyPellamDlg::GetViewMask(int /*nSite*/, int nSlot) const {
    return GetLiveViewMask(nSlot);
}

uint16_t CMyPellamDlg::GetSaveMask(int /*nSite*/, int nSlot) const {
    if (nSlot < 0 || nSlot >= kStreamSlots) return 0;
    return m_LiveUnits[static_cast<size_t>(nSlot)].wSaveMask.load();
}

int CMyPellamDlg::GetDateType() const {
    return m_App.GetDateType();
}

int CMyPellamDlg::GetChannelCapacity() const {
    return m_App.GetChannelCapacity();
}

void CMyPellamDlg::SetFocus(int nUnit, int nChannel) {
    m_nFocusUnit.store(nUnit);
    m_nFocusChannel.store(nChannel);
}

// ---- playback engine ----

void CMyPellamDlg::SetReader(std::unique_ptr<MultiReader> reader) {
    // One engine at a time: the one before is stopped and gone first.
    if (m_pReader) {
        m_pReader->KillThread();
        m_pReader.reset();
    }
    m_pReader = std::move(reader);
}

void CMyPellamDlg::BuildCrc32Table() {
    ::BuildCrc32Table();
}

void CMyPellamDlg::DeleteReader() {
    const bool bUi = QThread::currentThread() == thread();
    if (bUi) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_nPlayState.store(PLAY_STOPPED);
    if (m_pReader) {
        m_pReader->KillThread();
        m_pReader.reset();
    }
    m_bJobRunning.store(false);
    m_bConnected.store(false);
    if (bUi) QApplication::restoreOverrideCursor();
}

void CMyPellamDlg::ReleaseDvrDisks() {
    // No raw-disk reader is opened by this build: only the count is reset.
    m_nDiskCount.store(0);
}

void CMyPellamDlg::FreeHddIndex() {
    // No raw disk is analysed by this build: there is no index to free.
}

int CMyPellamDlg::UpdateMediaTab() {
    // The Media page is not part of this build.
    return 0;
}

void CMyPellamDlg::SetSearchHits(std::vector<SearchHit> hits) {
    std::lock_guard<std::mutex> lock(m_csSearchHits);
    m_SearchHitArray = std::move(hits);
}

bool CMyPellamDlg::GetSearchHit(int index, SearchHit& out) const {
    std::lock_guard<std::mutex> lock(m_csSearchHits);
    if (index < 0 || static_cast<size_t>(index) >= m_SearchHitArray.size()) return false;
    out = m_SearchHitArray[static_cast<size_t>(index)];
    return true;
}

void CMyPellamDlg::SetPositionSlider(int pos) {
    m_nPositionSlider.store(std::clamp(pos, 0, 100));
}

int CMyPellamDlg::DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode, int outputMode) {
    std::lock_guard<std::mutex> lock(m_csCodec);
    return m_Codec.DecodeField(field, bytes, out, pal ? 1 : 0, modelCode, outputMode);
}

void CMyPellamDlg::ShowMessageBox(int stringId, MessageIcon icon, const std::string& arg) {
    const QString text = FormatText(static_cast<uint32_t>(stringId), arg);
    // Queued to this window: dropped with it when it is gone.
    QMetaObject::invokeMethod(
        this, [this, text, icon] { ::ShowMessageBox(this, text, icon); }, Qt::QueuedConnection);
}

void CMyPellamDlg::RedrawScreenNow() {
    if (QThread::currentThread() == m_Screen.thread()) {
        m_Screen.repaint();
        return;
    }
    QMetaObject::invokeMethod(
        &m_Screen, [this] { m_Screen.repaint(); }, Qt::QueuedConnection);
}
