#include "app/ui/MyPellamDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include "app/MyPellamApp.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AppResources.h"
#include "app/ui/LanguageDlg.h"
#include "app/ui/MessageBox.h"
#include "app/ui/PostedMessageEvent.h"
#include "app/ui/SplashWindow.h"
#include "app/ui/UiText.h"
#include "platform/DataFiles.h"
#include "platform/NetworkInfo.h"

namespace {
int g_nStartupWaitMs = 2000;

// The screen until the video screen is plugged in: black, with the lines of
// its 16-cell grid.
class CEmptyScreen : public QWidget {
public:
    explicit CEmptyScreen(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("screen1115"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(320, 240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(QColor(64, 64, 64));
        for (int i = 1; i < 4; ++i) {
            int x = width() * i / 4, y = height() * i / 4;
            p.drawLine(x, 0, x, height());
            p.drawLine(0, y, width(), y);
        }
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
}  // namespace

void CMyPellamDlg::SetStartupWaitMs(int ms) {
    g_nStartupWaitMs = ms;
}

CMyPellamDlg::CMyPellamDlg(CMyPellamApp& app, CMainDialogHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_App(app),
      m_Hooks(hooks),
      m_Shutdown(*this, m_Hooks),
      m_Sink(this) {
    setObjectName(QStringLiteral("CMyPellamDlg"));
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

bool CMyPellamDlg::OnInitDialog() {
    if (m_bInitialised) return true;
    m_bInitialised = true;
    InitAppResources();
    SetMainDialogSink(&m_Sink);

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
            ShowMessageBox(this, LoadText(IDS_NO_ADAPTER_INFO));
            break;
        case MacLookup::NotSupported:
            ShowMessageBox(this, LoadText(IDS_ADAPTER_QUERY_UNSUPPORTED));
            break;
    }
    m_strMacAddress = mac;
    return true;
}

void CMyPellamDlg::BuildSkin() {
    // The template's size: 582 x 407 dialog units.
    resize(873, 661);
    setMinimumSize(640, 480);

    m_pMenu = new QMenuBar(this);
    QAction* exit = MenuPopup(0)->addAction(MenuText(kMenuId, ID_APP_EXIT));
    exit->setData(ID_APP_EXIT);
    connect(exit, &QAction::triggered, this, &CMyPellamDlg::OnAppExit);
    QAction* language = MenuPopup(1)->addAction(MenuText(kMenuId, ID_LANGUAGE));
    language->setData(ID_LANGUAGE);
    connect(language, &QAction::triggered, this, &CMyPellamDlg::OnLanguage);
    QAction* about = MenuPopup(3)->addAction(MenuText(kMenuId, ID_APP_ABOUT));
    about->setData(ID_APP_ABOUT);
    connect(about, &QAction::triggered, this, &CMyPellamDlg::OnAppAbout);

    m_pTabSheet = new QTabWidget(this);
    m_pTabSheet->setObjectName(QStringLiteral("sheet"));
    m_pTabSheet->setFixedWidth(kLeftPaneWidth);
    for (uint32_t page : {439u, 294u, 442u}) {
        auto* blank = new QWidget(m_pTabSheet);
        m_pTabSheet->addTab(blank, DialogCaption(page));
    }

    m_pScreen = new CEmptyScreen(this);
    m_pStatusText = new QLabel(this);
    m_pStatusText->setObjectName(QStringLiteral("static1030"));
    m_pStatusText->setEnabled(false);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(2, 2, 2, 2);
    body->setSpacing(4);
    body->addWidget(m_pTabSheet);
    body->addWidget(m_pScreen, 1);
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

void CMyPellamDlg::SetScreenWidget(QWidget* screen) {
    if (!screen || !m_pScreen) return;
    screen->setParent(this);
    if (auto* lay = layout()) {
        if (QLayoutItem* item = lay->replaceWidget(m_pScreen, screen, Qt::FindChildrenRecursively)) delete item;
    }
    delete m_pScreen;
    m_pScreen = screen;
    screen->show();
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
    if (m_pScreen) m_pScreen->update();
}

void CMyPellamDlg::keyPressEvent(QKeyEvent* e) {
    // Esc never closes the main window.
    if (e->key() == Qt::Key_Escape && !m_bFullScreen.load()) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CMyPellamDlg::OnRenderPaused() {}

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
