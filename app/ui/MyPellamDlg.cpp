#include "app/ui/MyPellamDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
      m_Screen(this),
      m_Live(*this, m_Screen, MakeCodecDecoder(m_Codec)),
      m_ScreenFacts(*this, app, m_Live),
      m_Playback(*this, &m_Screen, m_Codec, [this] { RedrawScreenNow(); }),
      m_Hooks(WithOwnParts(hooks)),
      m_Shutdown(*this, m_Hooks),
      m_Sink(this) {
    setObjectName(QStringLiteral("CMyPellamDlg"));
    m_Screen.setObjectName(QStringLiteral("screen1115"));
    m_Screen.setMinimumSize(320, 240);
    m_Screen.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_Screen.SetOwnerDialog(&m_ScreenFacts);
    m_Screen.SetDivision(16, 1);
    m_Live.SetScreenRefresh([this] { m_Screen.RefreshScreen(); });
    m_Playback.SetMessageBox(
        [this](int id, MessageIcon icon, const std::string& arg) { ShowEngineMessage(id, icon, arg); });
    m_Playback.SetBusyCursor([this](bool on) {
        // Only on the window's thread; a worker that stops the engine shows nothing.
        if (QThread::currentThread() != thread()) return;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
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
    // A loop of our own rather than exec(): hiding the window to the tray
    // must not end the program, only done() (Exit, WM_CLOSE) does.
    QEventLoop loop;
    auto ended = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setResult(0);
    setAttribute(Qt::WA_ShowModal, true);
    show();
    loop.exec(QEventLoop::DialogExec);
    disconnect(ended);
    int result = this->result();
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
    if (!hooks.pSession && hooks.pAccounts) hooks.pSession = hooks.pAccounts->Session();
    if (!hooks.pRenderThread) hooks.pRenderThread = &m_Live;
    if (!hooks.pStreams) hooks.pStreams = &m_Live;
    if (!hooks.pRecorded) hooks.pRecorded = &m_Playback;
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
    if (m_fnMenuBuilder) {
        m_fnMenuBuilder(*this);
    } else {
        MenuPopup(0)->addAction(m_pCommands->Add(ID_APP_EXIT, MenuText(kMenuId, ID_APP_EXIT), [this] { OnAppExit(); }));
        MenuPopup(1)->addAction(m_pCommands->Add(ID_LANGUAGE, MenuText(kMenuId, ID_LANGUAGE), [this] { OnLanguage(); }));
        MenuPopup(3)->addAction(m_pCommands->Add(ID_APP_ABOUT, MenuText(kMenuId, ID_APP_ABOUT), [this] { OnAppAbout(); }));
    }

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
    if (m_pEventList) SetEventList(m_pEventList);
}

void CMyPellamDlg::SetEventList(QWidget* list) {
    m_pEventList = list;
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    if (!list || !outer) return;  // placed when the skin is built
    list->setFixedHeight(120);
    outer->insertWidget(outer->indexOf(m_pStatusText), list);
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
    // The login dialog's owner forgets a log-in that was cancelled.
    if (m_fnLoginDialog) m_fnLoginDialog(*this);
    const ISessionState* session = m_Hooks.pSession;
    EnableMenuCommand(ID_ADD_USER, session && session->IsAdminLoggedIn() && session->IsLoggedIn());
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

// The position slider and the control panel are not part of this build.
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

void CMyPellamDlg::ShowEngineMessage(int stringId, MessageIcon icon, const std::string& arg) {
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
