// The main window's commands with their menu, the tray and the window's
// input rules, the small settings dialogs, and print and save image.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <cstdio>
#include <zlib.h>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/DateDisplayDlg.h"
#include "app/ui/ImageCommands.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/PrinterSetupDlg.h"
#include "app/ui/WatchPortDlg.h"
#include "platform/DataFiles.h"
#include "platform/StringTable.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/ScopedReset.h"
#include "uikit/CommandTable.h"

namespace {
std::string GrabDir() {
    const std::string dir = JoinPath(QDVR_BINARY_DIR_FOR_GRABS, "grabs");
    std::filesystem::create_directories(dir);
    return dir;
}

// Leaves the widget visible, so callers hide popups themselves. The result of save() is ignored: a
// picture that cannot be written does not fail a test.
void Grab(QWidget& w, const std::string& name) {
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QString::fromStdString(JoinPath(GrabDir(), name + ".png")));
}

// Texts in Korean for the life of the object.
struct KoreanTexts {
    // Uses EXPECT because a fatal ASSERT returns from its function, which a constructor does not
    // allow. The table is shared by the process, so create this object before the widgets that
    // should show Korean.
    KoreanTexts() {
        CLanguageFile ko;
        EXPECT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng")));
        CStringTable::Current().UseLanguage("Korean", ko);
    }
    // Goes back to English and not to the language set before, so these objects are not meant to
    // be nested.
    ~KoreanTexts() { CStringTable::Current().UseEnglish(); }
};

// The page contents of a PDF, every compressed stream inflated.
std::string PdfContents(const QByteArray& pdf) {
    // Searches for the keywords instead of parsing the PDF's objects. A hit counts as a stream's
    // start if a line break follows it; the data then runs up to the next "endstream". Pieces that
    // do not inflate are left out of the result.
    std::string out;
    const std::string data(pdf.constData(), static_cast<size_t>(pdf.size()));
    size_t pos = 0;
    while ((pos = data.find("stream", pos)) != std::string::npos) {
        pos += 6;
        if (data.compare(pos, 2, "\r\n") == 0) pos += 2;
        else if (data.compare(pos, 1, "\n") == 0) pos += 1;
        else continue;  // the end of a stream
        const size_t end = data.find("endstream", pos);
        if (end == std::string::npos) break;
        std::vector<unsigned char> buf(1 << 20);
        // Holds the buffer's capacity on the way in and the inflated length on the way out, so it
        // has to be set anew for each stream. One that inflates to more than 1 MiB fails and is
        // skipped.
        uLongf len = buf.size();
        if (uncompress(buf.data(), &len, reinterpret_cast<const Bytef*>(data.data() + pos), end - pos) == Z_OK)
            out.append(reinterpret_cast<const char*>(buf.data()), len);
        pos = end + 9;  // past "endstream"
    }
    return out;
}

// The main window with the real accounts and the command side attached.
struct Window {
    // Members are destroyed in reverse order, so dlg goes first, while the menu, hooks, accounts,
    // book and application it was joined to still exist.
    CWindowTestGuard guard;
    CSettingsStore settings{JoinPath(UiTestRoot(), "commands.ini")};
    CMyPellamApp app{settings, ResourceDirectory()};
    CAddressBook book;
    CAddressBookLink accounts{book};
    // Records each call as the button's id and 1 for down or 0 for up.
    std::vector<std::pair<int, int>> ptz;
    std::vector<QString> boxes;
    CMainMenu menu{accounts, nullptr};
    CMainDialogHooks hooks;
    std::unique_ptr<CMyPellamDlg> dlg;

    Window() {
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { boxes.push_back(t); });
        hooks.pAccounts = &accounts;
        dlg = std::make_unique<CMyPellamDlg>(app, hooks);
        accounts.Attach(*dlg);
        // The log-in is refused, so the window starts with nobody logged in; tests that need the
        // administrator call LogInAsAdmin.
        dlg->SetLoginDialog([](CMyPellamDlg&) { return false; });
        menu.EntryPoints().ptz = [this](int button, bool down) { ptz.emplace_back(button, down); };
        menu.Attach(*dlg);
        // Comes last, after the log-in callback and both attachments are in place, so the start-up
        // already works with them.
        dlg->OnInitDialog();
    }
    // The override is static and would carry over into the next test; -1 hands the decision back
    // to the desktop.
    ~Window() { CMainMenu::SetTrayAvailableOverride(-1); }

    // Sets the book's fields directly, without a password. Nothing is notified, so a test that
    // looks at the Log In text must call OnSessionChanged itself.
    void LogInAsAdmin() {
        book.m_bLoggedIn = book.m_bAdminLoggedIn = true;
        book.m_strUserName = "admin";
        book.m_nClientPermission = -1;
    }
    // Runs the command's rule first, since the action otherwise keeps the state of its last
    // update. An id without an action counts as disabled.
    bool Enabled(int id) {
        dlg->Commands()->Update(id);
        QAction* a = dlg->Commands()->Action(id);
        return a && a->isEnabled();
    }
    QAction* InMenu(int id) { return dlg->FindMenuCommand(id); }
};
}  // namespace

TEST(Commands, MenuHoldsEveryFixedCommandAndFollowsTheRules) {
    UiApp();
    Window w;
    const int fixed[] = {ID_FILE_OPEN,    ID_FILE_CLOSE,      ID_LOG_IN,           ID_WATERMARK_PROOFER,
                         ID_ANALYZE_HDD,  ID_PRINT_IMAGE,     ID_SAVE_IMAGE,       ID_MAKE_VIDEO_CLIP,
                         ID_APP_EXIT,     ID_AUTO_REPEAT,     ID_WATERMARK,        ID_SETUP_PRINTER,
                         ID_SETUP_UNIT,   ID_SETUP_SITE,      ID_DOWNLOAD_LOCATION, ID_DATE_DISPLAY,
                         ID_REMOTE_DOWNLOAD, ID_LANGUAGE,     ID_ADD_USER,         ID_CHANGE_PASSWORD,
                         ID_USER_MANAGEMENT, ID_USER_PERMISSION, ID_APP_ABOUT,
                         // only in language files before: now in every language
                         ID_SEARCH_RESULTS, ID_FULL_SCREEN2, ID_WATCH_PORT_CHANGE};
    for (int id : fixed) {
        QAction* a = w.InMenu(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_FALSE(a->text().isEmpty()) << id;
    }
    EXPECT_EQ(w.InMenu(ID_FILE_OPEN)->text(), "&Open...");
    EXPECT_EQ(w.InMenu(ID_LOG_IN)->text(), "&Log In");
    // The popups apply the rules when they open: nobody logged in.
    w.dlg->MenuPopup(1)->aboutToShow();
    EXPECT_FALSE(w.InMenu(ID_SETUP_UNIT)->isEnabled());
    EXPECT_TRUE(w.InMenu(ID_AUTO_REPEAT)->isChecked());
    EXPECT_FALSE(w.Enabled(ID_USER_MANAGEMENT));

    w.LogInAsAdmin();
    // Needed after the fields were set by hand: it turns the entry's text from Log In to Log Out.
    w.accounts.OnSessionChanged();
    EXPECT_EQ(w.InMenu(ID_LOG_IN)->text(), "&Log Out");
    EXPECT_TRUE(w.Enabled(ID_SETUP_UNIT));
    EXPECT_TRUE(w.Enabled(ID_USER_MANAGEMENT));
    EXPECT_TRUE(w.Enabled(ID_TOOLBAR_SETUP_SITE));
    // An open event channel grays Unit and Site in the menu, not the toolbar's aliases.
    w.book.m_ConnSiteArray.resize(1);
    w.book.m_ConnSiteArray[0].watchFlag = 1;
    EXPECT_FALSE(w.Enabled(ID_SETUP_UNIT));
    EXPECT_TRUE(w.Enabled(ID_TOOLBAR_SETUP_UNIT));
    // The name alone gives no administrator command.
    w.book.m_bAdminLoggedIn = false;
    // The user name is still "admin" here, so it is the cleared flag that withdraws the command.
    EXPECT_FALSE(w.Enabled(ID_USER_MANAGEMENT));

    // Toggles.
    w.InMenu(ID_AUTO_REPEAT)->trigger();
    EXPECT_FALSE(w.dlg->m_bAutoRepeat.load());
    w.InMenu(ID_WATERMARK)->trigger();
    EXPECT_FALSE(w.dlg->m_bWatermark.load());
    // Triggering changed the window's flag; Update carries that flag over to the check mark tested
    // next.
    w.dlg->Commands()->Update(ID_WATERMARK);
    EXPECT_FALSE(w.InMenu(ID_WATERMARK)->isChecked());

    Grab(*w.dlg, "main-menu-en");
    // popup() returns at once, whereas exec() would wait for a choice and block the test.
    w.dlg->MenuPopup(1)->popup(QPoint(0, 0));
    Grab(*w.dlg->MenuPopup(1), "menu-setup-en");
    w.dlg->MenuPopup(1)->hide();
}

// Menu texts come from the table in each language; grabs for a look.
TEST(Commands, MenusInEnglishAndKorean) {
    UiApp();
    for (bool korean : {false, true}) {
        // Declared before the window so that the Korean table is in place when the menus are built
        // and is given up after the window is gone.
        std::unique_ptr<KoreanTexts> ko;
        if (korean) ko = std::make_unique<KoreanTexts>();
        Window w;
        w.LogInAsAdmin();
        EXPECT_EQ(w.InMenu(ID_WATCH_PORT_CHANGE)->text(), korean ? QString::fromUtf8("감시 포트(&P)...") : "Watch &Port...");
        const char* suffix = korean ? "-ko" : "-en";
        w.dlg->show();
        for (int i = 0; i < 3; ++i) {
            QMenu* popup = w.dlg->MenuPopup(i);
            popup->popup(QPoint(0, 0));
            Grab(*popup, std::string("menu") + std::to_string(i) + suffix);
            popup->hide();
        }
        w.menu.TrayMenu()->popup(QPoint(0, 0));
        Grab(*w.menu.TrayMenu(), std::string("menu353") + suffix);
        w.menu.TrayMenu()->hide();
    }
}

namespace {
// Close box, then (with a tray) Restore, close again and Exit from the tray
// menu; without one Exit from the File menu. The loop ends only on Exit.
void CloseRestoreExit(int trayOverride) {
    // DoModal blocks until Exit, so the steps are timers that fire inside its loop. They record
    // what they saw in two flags, which are checked once the loop has ended. An argument of 1
    // forces a tray, 0 forces none and -1 asks the desktop.
    Window w;
    CMainMenu::SetTrayAvailableOverride(trayOverride);
    // Read back instead of taken from the argument, because with -1 the road is known only after
    // asking.
    const bool tray = CMainMenu::TrayAvailable();
    SCOPED_TRACE(tray ? "with a tray" : "without a tray");
    testing::Test::RecordProperty("road", tray ? "tray" : "minimise");
    bool hiddenOrMinimised = false, stillRunning = false;
    QTimer::singleShot(50, [&] {
        w.dlg->close();
        QCoreApplication::processEvents();
        // With a tray the window is hidden. Without one it is minimised, and Qt still reports a
        // minimised window as visible, so both properties are tested.
        hiddenOrMinimised =
            tray ? !w.dlg->isVisible() && w.menu.IsInTray() : w.dlg->isMinimized() && w.dlg->isVisible();
        if (tray) {
            ASSERT_NE(w.menu.Tray(), nullptr);
            EXPECT_TRUE(w.menu.Tray()->isVisible());
            EXPECT_EQ(w.menu.Tray()->toolTip(), "Quelt DVR Client - running");
            EXPECT_EQ(w.menu.TrayMenu()->actions().size(), 2);
            // Restore must undo the whole move: the window is back, the tray state is cleared and
            // the icon is gone. The window is then closed again so that Exit is tried from the
            // tray.
            w.menu.TrayMenu()->actions()[0]->trigger();  // Restore
            EXPECT_TRUE(w.dlg->isVisible());
            EXPECT_FALSE(w.menu.IsInTray());
            EXPECT_FALSE(w.menu.Tray()->isVisible());
            w.dlg->close();
        }
        stillRunning = true;
        // Exit is left to a second timer, which can fire only if the loop went on after the close.
        // The references it captures stay valid because DoModal keeps this function's frame alive.
        QTimer::singleShot(20, [&] {
            if (tray)
                w.menu.TrayMenu()->actions()[1]->trigger();  // Exit
            else
                w.dlg->Commands()->Action(ID_APP_EXIT)->trigger();
        });
    });
    w.dlg->DoModal();
    EXPECT_TRUE(hiddenOrMinimised);
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(w.menu.IsInTray());
    // The window's size must have been saved by the time the loop ends; the default of 0 would
    // show that nothing was written.
    EXPECT_GT(w.settings.GetProfileInt("User Set", "Width", 0), 0);
}
}  // namespace

TEST(Commands, CloseGoesToTheTrayOrMinimisesAndExitEndsTheLoop) {
    UiApp();
    // Both roads are forced, so they are covered whatever the desktop offers.
    CloseRestoreExit(1);
    CloseRestoreExit(0);
}

// As the desktop says: offscreen has no tray; under Xvfb with and without a
// tray host the same test takes each road.
TEST(Commands, CloseFollowsTheDesktopsTray) {
    UiApp();
    CloseRestoreExit(-1);
}

TEST(Commands, KeysGoThroughTheFullScreenGuard) {
    UiApp();
    Window w;
    w.dlg->show();
    // sendEvent delivers the key before it returns; processEvents then handles whatever the key
    // has queued.
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w.dlg.get(), &e);
        QCoreApplication::processEvents();
    };
    // A plain QDialog is rejected by Escape, and Return can press its default button. Neither may
    // close the main window, so it stays visible and its result stays 0.
    press(Qt::Key_Escape);
    EXPECT_TRUE(w.dlg->isVisible());
    press(Qt::Key_Return);
    EXPECT_TRUE(w.dlg->isVisible());
    EXPECT_EQ(w.dlg->result(), 0);
    w.dlg->m_nPlayState = PLAY_PAUSED;  // the guard: no full screen while paused
    press(Qt::Key_F11);
    EXPECT_FALSE(w.dlg->m_bFullScreen.load());
    w.dlg->m_nPlayState = PLAY_STOPPED;
    press(Qt::Key_F11);
    EXPECT_TRUE(w.dlg->m_bFullScreen.load());
    EXPECT_TRUE(w.dlg->isFullScreen());
    // The same state that refused F11 above is set again to show that the guard applies to
    // entering and not to leaving.
    w.dlg->m_nPlayState = PLAY_PAUSED;
    press(Qt::Key_Escape);  // leaving is never refused
    EXPECT_FALSE(w.dlg->m_bFullScreen.load());
    EXPECT_FALSE(w.dlg->isFullScreen());
}

TEST(Commands, WheelStepsTheSpeedOnlyOnTheMediaTab) {
    UiApp();
    Window w;
    w.dlg->show();
    w.dlg->activateWindow();
    QApplication::setActiveWindow(w.dlg.get());
    auto wheel = [&](int delta) {
        // The vertical angle delta carries the movement, 120 being one notch. The pixel delta is
        // left empty.
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.dlg->Screen(), &e);
    };
    w.dlg->TabSheet()->setCurrentIndex(0);
    wheel(120);
    EXPECT_EQ(w.dlg->m_nRemoteSpeed.load(), 0);
    w.dlg->TabSheet()->setCurrentIndex(2);
    // Half a notch must not change the speed. That also shows the 120 turned on the other tab was
    // not stored, or this would complete a step.
    wheel(60);
    EXPECT_EQ(w.dlg->m_nRemoteSpeed.load(), 0);
    wheel(60);
    EXPECT_EQ(w.dlg->m_nRemoteSpeed.load(), 1);
    // Ten notches down from 1 would give -9, but the speed stops at -5.
    for (int i = 0; i < 10; ++i) wheel(-120);
    EXPECT_EQ(w.dlg->m_nRemoteSpeed.load(), -5);
}

TEST(Commands, HeldPadButtonGivesOnePressAndOneRelease) {
    UiApp();
    Window w;
    // Added after the menu was attached, so the pad must be recognised when it is pressed. The
    // number in its object name is the id expected in the record, and the dialog owns and deletes
    // it.
    auto* pad = new QPushButton(QStringLiteral("left"), w.dlg.get());
    pad->setObjectName(QStringLiteral("button1187"));
    w.dlg->show();
    // Not on the Live page, or nothing live: nothing is sent.
    QTest::mousePress(pad, Qt::LeftButton);
    QTest::mouseRelease(pad, Qt::LeftButton);
    EXPECT_TRUE(w.ptz.empty());

    // Live view, a connection and the Live page in front are set together; without them the press
    // and release above sent nothing.
    w.dlg->m_nViewMode = VIEW_LIVE;
    w.dlg->m_bConnected = true;
    w.dlg->TabSheet()->setCurrentIndex(0);
    // The pad is disabled while its request runs, as the window does.
    w.menu.EntryPoints().ptz = [&](int button, bool down) {
        w.ptz.emplace_back(button, down);
        pad->setEnabled(!down);
    };
    QTest::mousePress(pad, Qt::LeftButton);
    QTest::mousePress(pad, Qt::LeftButton);  // a second press while held sends nothing
    QTest::mouseRelease(pad, Qt::LeftButton);
    QTest::mouseRelease(pad, Qt::LeftButton);
    // Two presses and two releases must shrink to one pair: down once, up once, in that order.
    const std::vector<std::pair<int, int>> want{{1187, 1}, {1187, 0}};
    EXPECT_EQ(w.ptz, want);
    w.dlg->m_bConnected = false;
}

TEST(Commands, WatchPortEditCorrectsItselfAndDateDisplayMapsTheRadios) {
    UiApp();
    CWindowTestGuard guard;
    {
        CWatchPortDlg dlg;
        dlg.m_nPort = 5151;
        dlg.show();
        EXPECT_EQ(dlg.Edit()->text(), "5151");
        // 70000 exceeds 65535, so the edit goes back to the last accepted value. The cursor lands
        // at 4, behind the last digit of 5151.
        dlg.Edit()->setText("70000");
        EXPECT_EQ(dlg.Edit()->text(), "5151");
        EXPECT_EQ(dlg.Edit()->cursorPosition(), 4);
        // An empty text becomes 1 and not the last good value, unlike a number that is too large.
        dlg.Edit()->clear();
        EXPECT_EQ(dlg.Edit()->text(), "1");
        dlg.Edit()->setText("8080");
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nPort, 8080);
        Grab(dlg, "watch-port-en");
        // Set after the English grab and dropped at the end of the block, so the date dialogs that
        // follow are in English again.
        KoreanTexts ko;
        CWatchPortDlg kdlg;
        Grab(kdlg, "watch-port-ko");
    }
    // Type 7 has no radio button. It matches none of 1040, 1041 and 1042 minus 1040, so all three
    // must stay unchecked.
    for (int type : {0, 1, 2, 7}) {
        CDateDisplayDlg dlg;
        dlg.m_nDateType = type;
        dlg.show();
        for (int id : {1040, 1041, 1042}) EXPECT_EQ(dlg.Radio(id)->isChecked(), type == id - 1040) << type;
    }
    CDateDisplayDlg dlg;
    dlg.m_nDateType = 0;
    dlg.show();
    dlg.Radio(1042)->click();
    // The choice is stored on the click itself; the dialog has not been accepted.
    EXPECT_EQ(dlg.m_nDateType, 2);
    EXPECT_TRUE(dlg.Radio(1042)->isChecked());
    EXPECT_FALSE(dlg.Radio(1040)->isChecked());
    Grab(dlg, "date-display-en");
    KoreanTexts ko;
    CDateDisplayDlg kdlg;
    Grab(kdlg, "date-display-ko");
}

TEST(Commands, SaveImageWritesTheToolbarSizeRedOnTopAndKeepsTheOldFileOnFailure) {
    UiApp();
    Window w;
    const QString dir = QString::fromStdString(JoinPath(UiTestRoot(), "save-image"));
    QDir().mkpath(dir);
    // The screen's picture: red top half, blue bottom half.
    QImage capture(704, 480, QImage::Format_RGB32);
    capture.fill(Qt::blue);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 704; ++x) capture.setPixel(x, y, qRgb(255, 0, 0));
    std::string error;
    const std::string path = (dir + "/still.jpeg").toStdString();
    ASSERT_TRUE(CImageCommands::SaveCapture(capture, 1, path, error)) << error;
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage saved = reader.read();
    ASSERT_EQ(saved.size(), QSize(400, 300));
    // JPEG is lossy, so limits are used instead of exact colours. Row 20 of 300 corresponds to
    // about row 32 of 480, in the red half, and row 280 to row 448, in the blue half. A flipped
    // picture or swapped channels would fail.
    EXPECT_GT(qRed(saved.pixel(200, 20)), 200);
    EXPECT_LT(qBlue(saved.pixel(200, 20)), 60);
    EXPECT_GT(qBlue(saved.pixel(200, 280)), 200);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"still.jpeg"});  // no temporary left

    // A failing write: the folder cannot take the new file; the old one stays and the user is told.
    const QByteArray before = [&] {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Without write permission on the folder no new file can be created in it, though the existing
    // still could be overwritten. The save must report failure and leave that file's bytes as they
    // were.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(dir).isWritable();  // root writes anyway
    w.dlg->VideoScreen().InitMemoryDC(0);
    const bool ok = CImageCommands::SaveImageTo(*w.dlg, path);
    // Restored before the checks, so that a failed assertion cannot leave a read-only folder
    // behind for later runs.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!writable) {
        EXPECT_FALSE(ok);
        ASSERT_EQ(w.boxes.size(), 1u);
        EXPECT_TRUE(w.boxes[0].startsWith("The image could not be saved to")) << w.boxes[0].toStdString();
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before);
    }
    // A missing folder fails the same way.
    w.boxes.clear();
    EXPECT_FALSE(CImageCommands::SaveImageTo(*w.dlg, (dir + "/missing/still.jpeg").toStdString()));
    EXPECT_EQ(w.boxes.size(), 1u);
}

TEST(Commands, PrintPlacesThePictureAndPrinterSetupRefusesOutOfRange) {
    UiApp();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    // Width 720 on a printer with four times the screen's resolution.
    EXPECT_EQ(CImageCommands::PrintRect(720, 384, 96), QRect(250, 50, 2880, 2160));
    EXPECT_EQ(CImageCommands::PrintRect(720, -384, -96), QRect(250, 50, 2880, 2160));

    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = QString::fromStdString(JoinPath(UiTestRoot(), "print.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(384);
    QImage capture(704, 480, QImage::Format_RGB32);
    capture.fill(Qt::green);
    PrintSetup setup;
    QString error;
    ASSERT_TRUE(CImageCommands::PrintCapture(printer, capture, setup, 96, error)) << error.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The 704 x 480 picture is stretched to 2880 x 2160 printer pixels at (250, 50).
    const std::string page = PdfContents(bytes);
    // "sx 0 0 sy 250 50 cm": the placement's transform.
    const size_t at = page.find(" 250 50 cm");
    ASSERT_NE(at, std::string::npos) << page;
    // If no line break comes before the match, rfind gives npos, and adding 1 wraps it to 0, the
    // start of the text.
    const size_t lineStart = page.rfind('\n', at) + 1;
    double sx = 0, sy = 0;
    ASSERT_EQ(std::sscanf(page.c_str() + lineStart, "%lf 0 0 %lf 250 50 cm", &sx, &sy), 2) << page;
    // The transform scales picture pixels to printer pixels: 2880 / 704 is about 4.09 across and
    // 2160 / 480 is 4.5 down. The tolerance allows for the rounding of the printed numbers.
    EXPECT_NEAR(sx * 704, 2880, 0.5);
    EXPECT_NEAR(sy * 480, 2160, 0.5);

    setup.nCopies = 3;
    CPrinterSetupDlg dlg(setup);
    dlg.show();
    EXPECT_EQ(dlg.Edit(1002)->text(), "3");
    EXPECT_EQ(dlg.Edit(1005)->text(), "720");
    // 25 copies lie outside 1 to 20: one message appears, the dialog is not accepted and setup
    // keeps its 3.
    dlg.Edit(1002)->setText("25");
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(setup.nCopies, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Please enter an integer between 1 and 20.");
    // The copies are valid now, so it is the width alone that stops this attempt; 20 and 100 are
    // both accepted limits.
    dlg.Edit(1002)->setText("20");
    dlg.Edit(1005)->setText("99");  // the width stops at 100
    dlg.accept();
    EXPECT_EQ(setup.nWidth, 720);
    dlg.Edit(1005)->setText("100");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(setup.nCopies, 20);
    EXPECT_EQ(setup.nWidth, 100);
    CPrinterSetupDlg shown(setup);
    Grab(shown, "printer-setup-en");
    KoreanTexts ko;
    CPrinterSetupDlg kshown(setup);
    Grab(kshown, "printer-setup-ko");
}
