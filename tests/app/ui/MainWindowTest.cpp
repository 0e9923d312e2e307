#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <thread>

#include "app/MyPellamApp.h"
#include "app/ui/AboutDlg.h"
#include "uikit/MessageBox.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/SplashWindow.h"
#include "platform/DataFiles.h"
#include "platform/Messages.h"
#include "platform/ProcessGlobals.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/FakeSession.h"

namespace {
struct CShutdownLog : IRenderThreadControl, IStreamSlots, IAccountServices, CFakeSession {
    std::vector<std::string> log;
    bool IsCodecThreadRunning() const override { return true; }
    void KillCodecThread() override { log.push_back("render"); }
    void StopAllStreamClients() override { log.push_back("stop streams"); }
    void DeleteAllStreamClients() override { log.push_back("delete streams"); }
    void CloseAllLiveStreams() override { log.push_back("close streams"); }
    void StopView() override { log.push_back("stop view"); }
    ISessionState* Session() override { return this; }
    void LoadUserFile() override { log.push_back("load users"); }
    bool SaveUserFile() override { return true; }
    bool SaveAddressFile() override { return true; }
    bool SaveSessionFile(const std::string& u) override {
        log.push_back("session " + u);
        return true;
    }
};

// Share of pixels that differ from the most common colour.
double NonBackgroundShare(const QImage& img, int* distinct) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
    int most = 0;
    for (auto& [c, n] : counts) most = std::max(most, n);
    *distinct = static_cast<int>(counts.size());
    return 1.0 - static_cast<double>(most) / (img.width() * img.height());
}
}  // namespace

TEST(MainWindow, StartsShowsAndShutsDownInOrder) {
    UiApp();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    CSettingsStore settings(JoinPath(UiTestRoot(), "main-window.ini"));
    settings.WriteProfileInt("User Set", "Width", 1100);
    settings.WriteProfileInt("User Set", "Height", 800);
    CMyPellamApp app(settings, ResourceDirectory());
    CShutdownLog rec;
    CMainDialogHooks hooks;
    hooks.pAccounts = &rec;
    hooks.pSession = &rec;
    hooks.pRenderThread = &rec;
    hooks.pStreams = &rec;
    int logins = 0;
    {
        CMyPellamDlg dlg(app, hooks);
        dlg.SetLoginDialog([&](CMyPellamDlg&) {
            ++logins;
            // As the Login dialog's OK would leave it.
            rec.m_bLoggedIn = true;
            rec.m_strUser = "operator";
            return true;
        });
        ASSERT_TRUE(dlg.OnInitDialog());
        EXPECT_EQ(dlg.windowTitle(), "Quelt DVR Client");
        EXPECT_EQ(rec.log, std::vector<std::string>{"load users"});
        EXPECT_TRUE(dlg.IsRepaintTimerActive());
        EXPECT_EQ(dlg.size(), QSize(1100, 800));
        // Nobody had set a download folder: the data folder, written back.
        EXPECT_EQ(dlg.GetFullPath(), DataDirectory());
        EXPECT_EQ(settings.GetProfileString("User Set", "Full Path"), DataDirectory());
        ASSERT_NE(CSplashWindow::Current(), nullptr);
        EXPECT_EQ(CSplashWindow::Current()->size(), QSize(640, 480));

        // A popup made later still takes its place in the menu order.
        QAction* addUser = dlg.MenuPopup(2)->addAction("Add User");
        addUser->setData(ID_ADD_USER);
        QStringList titles;
        for (QAction* a : dlg.Menu()->actions()) titles << a->text();
        EXPECT_EQ(titles, (QStringList{"&File", "&Setup", "Securit&y", "&Help"}));

        dlg.show();
        // The start-up login is a posted message: it runs once the loop runs.
        EXPECT_EQ(logins, 0);
        ASSERT_TRUE(WaitUntil([&] { return logins == 1; }));
        EXPECT_TRUE(rec.IsLoggedIn());
        EXPECT_FALSE(addUser->isEnabled());  // only for the administrator
        EXPECT_EQ(dlg.TabSheet()->currentIndex(), 0);
        EXPECT_EQ(dlg.TabSheet()->count(), 3);

        // Other threads post through the platform layer.
        int posted = 0;
        dlg.SetMessageHandler(WM_MOTION_SEARCH_ENDED, [&](uintptr_t w, intptr_t l) {
            posted += static_cast<int>(w + l);
            return 1;
        });
        std::thread([] { PostToMainDialog(WM_MOTION_SEARCH_ENDED, 2, 3); }).join();
        ASSERT_TRUE(WaitUntil([&] { return posted == 5; }));

        QImage img = dlg.grab().toImage();
        ASSERT_FALSE(img.isNull());
        std::string png = JoinPath(QDVR_TEST_OUTPUT_DIR, "main-window.png");
        EXPECT_TRUE(img.save(QString::fromStdString(png)));
        int distinct = 0;
        double share = NonBackgroundShare(img, &distinct);
        EXPECT_GT(share, 0.05) << png;
        EXPECT_GT(distinct, 8) << png;
        // At most the one adapter message of a machine without a network card.
        EXPECT_LE(boxes.size(), 1u);
        EXPECT_EQ(boxes.empty(), !dlg.m_strMacAddress.empty());
        dlg.close();
    }
    // Render thread before the stream slots, both before the save.
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"load users", "render", "stop streams", "delete streams", "session operator"}));
    // Nothing may reach the window once it is gone.
    EXPECT_FALSE(PostToMainDialog(WM_MOTION_SEARCH_ENDED, 0, 0));
}

TEST(MainWindow, CancelledLoginLeavesNobodyLoggedIn) {
    UiApp();
    CWindowTestGuard guard;
    SetMessageBoxHandler([](const QString&, MessageIcon) {});
    CSettingsStore settings(JoinPath(UiTestRoot(), "cancel.ini"));
    CMyPellamApp app(settings, ResourceDirectory());
    // A stale administrator flag of the session grays nothing back in: the
    // menu rule asks who is logged in, and nobody is.
    CFakeSession session;
    session.m_bAdmin = true;
    CMainDialogHooks hooks;
    hooks.pSession = &session;
    CMyPellamDlg dlg(app, hooks);
    ASSERT_TRUE(dlg.OnInitDialog());
    QAction* addUser = dlg.MenuPopup(2)->addAction("Add User");
    addUser->setData(ID_ADD_USER);
    // The minimum when nothing is stored.
    EXPECT_EQ(dlg.size(), QSize(1026, 744));
    ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
    EXPECT_FALSE(addUser->isEnabled());
    // Esc does not close the main window.
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    dlg.close();
}

TEST(Splash, OneAtATimeClosedOnlyByItsTimer) {
    UiApp();
    QWidget owner;
    CSplashWindow::EnableSplash(false);
    CSplashWindow::ShowSplashScreen(&owner);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);

    CSplashWindow::EnableSplash(true);
    CSplashWindow::ShowSplashScreen(&owner);
    CSplashWindow* first = CSplashWindow::Current();
    ASSERT_NE(first, nullptr);
    CSplashWindow::ShowSplashScreen(&owner);
    EXPECT_EQ(CSplashWindow::Current(), first);

    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClick(first, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(CSplashWindow::Current(), first);
    EXPECT_TRUE(first->isVisible());
    // The timer closes it, and the object goes with its window.
    EXPECT_TRUE(WaitUntil([] { return CSplashWindow::Current() == nullptr; }, 15000));
    CSplashWindow::ShowSplashScreen(&owner);
    EXPECT_NE(CSplashWindow::Current(), nullptr);
    CSplashWindow::Current()->HideSplashScreen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
}

TEST(AboutBox, ShowsVersionAndBuildDigits) {
    UiApp();
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Quelt DVR Client");
    // The caption is not cut by the title bar.
    EXPECT_GE(dlg.minimumWidth(), dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + CAboutDlg::kTitleBarExtra);
    EXPECT_GE(dlg.sizeHint().expandedTo(dlg.minimumSize()).width(), CAboutDlg::kMinWidth);
    EXPECT_EQ(dlg.VersionText(), "Quelt DVR Client v1.0");
    EXPECT_TRUE(QRegularExpression("^Build No : \\d{6}$").match(dlg.BuildText()).hasMatch())
        << dlg.BuildText().toStdString();
}
