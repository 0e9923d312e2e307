// The skinned main window as a person meets it: laid out by the table at the
// window's sizes, in English and Korean, logged in and out (grabbed to
// build/grabs/), and its controls under the mouse.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <thread>

#include "app/MainLayout.h"
#include "app/MyPellamApp.h"
#include "app/ui/ImageSlider.h"
#include "app/ui/LogoMenuBar.h"
#include "app/ui/MainToolBar.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/OwnerDrawTabCtrl.h"
#include "app/ui/ProgressDlg.h"
#include "app/ui/QtMessageSink.h"
#include "app/ui/SkinArt.h"
#include "app/ui/SkinButton.h"
#include "app/ui/SkinListCtrl.h"
#include "app/ui/SkinScrollBar.h"
#include "app/ui/SplashWindow.h"
#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/StringTable.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/FakeSession.h"
#include "tests/common/UseLanguage.h"
#include "uikit/CommandTable.h"

namespace {
struct CLanguageGuard {
    ~CLanguageGuard() { CStringTable::Current().UseEnglish(); }
};

// Takes what the window posts to itself.
class CRecorder : public QObject {
public:
    std::vector<uint32_t> msgs;
    std::vector<std::pair<uintptr_t, intptr_t>> params;

protected:
    void customEvent(QEvent* e) override {
        if (e->type() != CPostedMessageEvent::EventType()) return;
        auto* m = static_cast<CPostedMessageEvent*>(e);
        msgs.push_back(m->Message());
        params.emplace_back(m->WParam(), m->TakeLParam());
    }
};

bool Overlap(const QRect& a, const QRect& b) {
    return a.intersects(b);
}

void Press(QWidget* w, QPoint pt) {
    QTest::mousePress(w, Qt::LeftButton, {}, pt);
}
void Move(QWidget* w, QPoint pt) {
    QMouseEvent e(QEvent::MouseMove, pt, w->mapToGlobal(pt), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &e);
}
void Release(QWidget* w, QPoint pt) {
    QTest::mouseRelease(w, Qt::LeftButton, {}, pt);
}
}  // namespace

// Both sizes, both languages, nobody and the administrator logged in: every
// laid-out control inside the client area, the panels' buttons apart and
// inside their panels, the event list clear of the screen and the pad.
TEST(MainWindowSkin, LaidOutAndGrabbed) {
    UiApp();
    CWindowTestGuard guard;
    CLanguageGuard languageBack;
    SetMessageBoxHandler([](const QString&, MessageIcon) {});
    QDir grabs(QStringLiteral(QDVR_GRAB_DIR));
    grabs.mkpath(".");
    for (std::string lang : {"English", "Korean"}) {
        UseLanguage(lang);
        for (bool loggedIn : {false, true}) {
            CSettingsStore settings(JoinPath(UiTestRoot(), "skin-" + lang + ".ini"));
            settings.WriteProfileString("User Set", "Language", lang);
            CMyPellamApp app(settings, ResourceDirectory());
            CFakeSession session;
            session.m_bLoggedIn = session.m_bAdmin = loggedIn;
            CMainDialogHooks hooks;
            hooks.pSession = &session;
            CMyPellamDlg dlg(app, hooks);
            ASSERT_TRUE(dlg.OnInitDialog());
            dlg.show();
            ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
            for (QSize size : {QSize(1026, 744), QSize(1600, 1000)}) {
                for (int tab : loggedIn ? std::vector<int>{0, 1} : std::vector<int>{0}) {
                    const std::string name = "main-" + std::to_string(size.width()) + "x" +
                                             std::to_string(size.height()) + "-" + (loggedIn ? "in" : "out") +
                                             (tab ? "-playback" : "") + "-" + lang;
                    SCOPED_TRACE(name);
                    dlg.resize(size);
                    dlg.TabSheet()->setCurrentIndex(tab);
                    dlg.UpdateControlPanel(tab == 0 && loggedIn);
                    QApplication::processEvents();
                    const QWidget* client = dlg.ClientArea();
                    EXPECT_EQ(client->width(), size.width());
                    const QRect area = client->rect();
                    const MainLayout l = computeLayout(client->width(), client->height(), lang);
                    for (const LayoutEntry& e : l.entries) {
                        QWidget* w = dlg.Control(e.nId);
                        if (!w || w->isHidden()) continue;
                        EXPECT_TRUE(area.contains(w->geometry())) << e.nId;
                    }
                    std::vector<QRect> buttons;
                    for (int id : {1072, 1073, 1074, 1075, 1076, 1077, 1187, 1188, 1189, 1190, 1298, 1192, 1193,
                                   1197, 1191, 1196, 1195, 1275, 1259, 1260, 1262, 1271, 1078, 7,    4,    1071}) {
                        QWidget* w = dlg.Control(id);
                        ASSERT_NE(w, nullptr) << id;
                        if (w->isHidden()) continue;
                        const QRect panel =
                            dlg.Control(id == 1271 || id < 1072 || id == 1078 ? 1280 : 1131)->geometry();
                        EXPECT_TRUE(panel.contains(w->geometry())) << id;
                        for (const QRect& r : buttons) EXPECT_FALSE(Overlap(r, w->geometry())) << id;
                        buttons.push_back(w->geometry());
                    }
                    const QRect list = dlg.EventList()->geometry();
                    EXPECT_FALSE(Overlap(list, dlg.Screen()->geometry()));
                    EXPECT_FALSE(Overlap(list, dlg.Control(1131)->geometry()));
                    EXPECT_FALSE(Overlap(dlg.Screen()->geometry(), dlg.Control(1131)->geometry()));
                    EXPECT_EQ(dlg.Control(1043)->isVisible(), tab != 0);
                    EXPECT_EQ(list.height(), tab ? 68 : 98);
                    EXPECT_EQ(dlg.Control(1187)->isEnabled(), tab == 0 && loggedIn);
                    EXPECT_TRUE(dlg.Control(1298)->isEnabled());
                    EXPECT_EQ(dlg.PagePlace(LAYOUT_LIVE_TREE), QRect(0, 2, 199, client->height() - 302));
                    QImage shot = dlg.grab().toImage();
                    ASSERT_FALSE(shot.isNull());
                    EXPECT_TRUE(shot.save(grabs.filePath(QString::fromStdString(name + ".png"))));
                }
            }
            dlg.close();
        }
    }
}

TEST(MainWindowSkin, SplitFullScreenAndTheKeptSize) {
    UiApp();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    CSettingsStore settings(JoinPath(UiTestRoot(), "skin-size.ini"));
    settings.WriteProfileInt("User Set", "Width", 640);
    settings.WriteProfileInt("User Set", "Height", 480);
    CMyPellamApp app(settings, ResourceDirectory());
    CFakeSession session;
    CMainDialogHooks hooks;
    hooks.pSession = &session;
    CMyPellamDlg dlg(app, hooks);
    bool splashShownAtLogin = true;
    dlg.SetLoginDialog([&](CMyPellamDlg&) {
        splashShownAtLogin = CSplashWindow::Current() && CSplashWindow::Current()->isVisible();
        return false;
    });
    ASSERT_TRUE(dlg.OnInitDialog());
    // A stored size below the minimum starts at the minimum.
    EXPECT_EQ(dlg.size(), QSize(1026, 744));
    EXPECT_EQ(dlg.minimumSize(), QSize(1026, 744));
    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
    // The splash is gone before the Login dialog comes up.
    EXPECT_FALSE(splashShownAtLogin);

    dlg.resize(1200, 900);
    QApplication::processEvents();
    EXPECT_EQ(settings.GetProfileInt("User Set", "Width", 0), 1200);
    EXPECT_EQ(settings.GetProfileInt("User Set", "Height", 0), 900);

    // Splits: idle view takes 1..16; 36 and 64 only live.
    EXPECT_EQ(dlg.ScreenDivision(), 16);
    qobject_cast<QAbstractButton*>(dlg.Control(1073))->click();
    EXPECT_EQ(dlg.ScreenDivision(), 4);
    dlg.OnSplit(64);
    EXPECT_EQ(dlg.ScreenDivision(), 4);
    dlg.m_bSearchRunning.store(true);
    dlg.OnSplit(9);
    EXPECT_EQ(dlg.ScreenDivision(), 4);
    dlg.m_bSearchRunning.store(false);

    // Full screen: refused with search results, disabled while paused.
    dlg.SetPlayState(PLAY_SMART_SEARCH);
    dlg.OnFullScreen();
    EXPECT_FALSE(dlg.IsFullScreen());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot change display mode at Smart Search.");
    dlg.SetPlayState(PLAY_PAUSED);
    EXPECT_FALSE(dlg.Commands()->Execute(ID_FULL_SCREEN));
    EXPECT_FALSE(dlg.IsFullScreen());
    dlg.SetPlayState(PLAY_STOPPED);
    QTest::keyClick(&dlg, Qt::Key_F11);
    ASSERT_TRUE(dlg.IsFullScreen());
    QApplication::processEvents();
    EXPECT_TRUE(dlg.TabSheet()->isHidden());
    EXPECT_TRUE(dlg.Menu()->isHidden());
    EXPECT_EQ(dlg.Screen()->geometry(), dlg.ClientArea()->rect());
    // The full-screen size is never kept.
    EXPECT_EQ(settings.GetProfileInt("User Set", "Width", 0), 1200);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.IsFullScreen());
    QApplication::processEvents();
    EXPECT_FALSE(dlg.TabSheet()->isHidden());
    EXPECT_EQ(dlg.size(), QSize(1200, 900));
    EXPECT_EQ(dlg.Screen()->geometry().width(), dlg.ClientArea()->width() - 212);

    // A minimised window keeps the last normal size.
    dlg.showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(settings.GetProfileInt("User Set", "Width", 0), 1200);
    EXPECT_EQ(settings.GetProfileInt("User Set", "Height", 0), 900);
    dlg.close();
}

TEST(SkinControls, ImageSliderMapsDragsAndPostsTheRelease) {
    UiApp();
    QWidget parent;
    CImageSlider slider(1271, &parent);
    CRecorder rec;
    CQtMessageSink sink(&rec);
    slider.SetPostFunction([&](uint32_t m, uintptr_t w, intptr_t l) { sink.PostMessage(m, w, l); });
    slider.SetChannelBitmaps(337);
    ASSERT_TRUE(slider.SetThumbBitmaps(338, 336));
    slider.SetRange(-5, 5);
    slider.setGeometry(0, 0, 160, 18);
    slider.SetSize(160, 18);
    slider.SetPos(-7);
    EXPECT_EQ(slider.GetPos(), -5);
    // A click 40 pixels right of the thumb centre moves the centre there.
    Press(&slider, QPoint(48, 9));
    EXPECT_TRUE(slider.IsDragging());
    EXPECT_EQ(slider.GetPos(), slider.Geometry().PixelToPos(48));
    // Beyond the end the thumb stops at the maximum.
    Move(&slider, QPoint(400, 9));
    EXPECT_EQ(slider.GetPos(), 5);
    Release(&slider, QPoint(400, 9));
    EXPECT_FALSE(slider.IsDragging());
    ASSERT_TRUE(WaitUntil([&] { return rec.msgs.size() == 1; }));
    EXPECT_EQ(rec.msgs[0], WM_SLIDER_RELEASED);
    EXPECT_EQ(rec.params[0], (std::pair<uintptr_t, intptr_t>{1271, 5}));
    // A drag that starts 3 pixels left of the centre keeps that grip.
    slider.SetPos(0);
    const int centre = slider.Geometry().PosToPixel(0);
    Press(&slider, QPoint(centre - 3, 9));
    EXPECT_EQ(slider.GetPos(), 0);
    Move(&slider, QPoint(centre - 3 + 29, 9));
    EXPECT_EQ(slider.GetPos(), slider.Geometry().PixelToPos(centre + 29));
    Release(&slider, QPoint(centre + 26, 9));
    // Workers set it from their threads.
    std::thread([&] { slider.SetPos(3); }).join();
    EXPECT_EQ(slider.GetPos(), 3);
    QApplication::processEvents();
    // Minimised: no width, no division by it; the thumb stays.
    slider.SetSize(-20, 18);
    Press(&slider, QPoint(5, 5));
    Move(&slider, QPoint(90, 5));
    Release(&slider, QPoint(90, 5));
    EXPECT_EQ(slider.GetPos(), 3);
}

TEST(SkinControls, SkinButtonPicturesAndTabStrip) {
    UiApp();
    QWidget parent;
    CSkinButton b(1072, &parent);
    b.LoadBitmaps(211, 218, 300);
    b.resize(29, 29);
    parent.show();
    int clicks = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(b.PictureShown(), 0);
    Press(&b, QPoint(5, 5));
    EXPECT_TRUE(b.IsPressed());
    // The pressed picture shows on the focused button (focus needs an active window).
    if (b.hasFocus()) {
        EXPECT_EQ(b.PictureShown(), 1);
    }
    // Released outside: the normal picture again, no click.
    Release(&b, QPoint(50, 50));
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    b.clearFocus();
    b.setEnabled(false);
    EXPECT_EQ(b.PictureShown(), 2);

    COwnerDrawTabCtrl tabs;
    EXPECT_FALSE(tabs.SetPaintMode(3));
    EXPECT_FALSE(tabs.SetPaintMode(-1));
    EXPECT_EQ(tabs.PaintMode(), 0);
    EXPECT_TRUE(tabs.SetPaintMode(2));
    const uint32_t look = COwnerDrawTabCtrl::Look();
    COwnerDrawTabCtrl::SetLook(false, 31);
    EXPECT_EQ(COwnerDrawTabCtrl::Look(), 0u);
    COwnerDrawTabCtrl::SetLook(true, look);
}

// A loop on the window's thread that pumps the progress window: what other
// threads posted arrives, in order; a click elsewhere is not taken; Cancel is.
TEST(SkinControls, ProgressPumpDeliversPostedMessagesInOrderAndCancelStaysLive) {
    UiApp();
    CRecorder rec;
    CQtMessageSink sink(&rec);
    QWidget other;
    int otherClicks = 0;
    auto* otherButton = new QPushButton(&other);
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create({}, true));
    progress.SetRange(0, 200000);  // beyond 16 bits
    EXPECT_EQ(progress.GetUpper(), 200000);
    progress.show();
    std::thread([&] {
        sink.PostMessage(WM_EVENT_CHANNEL_CLOSED, 1, 0);
        sink.PostMessage(WM_LIVE_SLOT_ENDED, 3, 0);
        sink.PostMessage(WM_SLIDER_RELEASED, 1043, 42);
    }).join();
    for (int step = 0; step < 10 && !progress.IsCancelled(); ++step) {
        progress.SetPos(step * 20000);
        if (step == 2) {
            // Input for another window while the loop works: swallowed.
            QCoreApplication::postEvent(
                otherButton, new QMouseEvent(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                                             Qt::LeftButton, {}));
            QCoreApplication::postEvent(otherButton, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(2, 2),
                                                                     QPointF(2, 2), Qt::LeftButton, Qt::NoButton, {}));
        }
        if (step == 4) {
            QPushButton* cancel = progress.CancelButton();
            QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3),
                                                                Qt::LeftButton, Qt::LeftButton, {}));
            QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(3, 3),
                                                                QPointF(3, 3), Qt::LeftButton, Qt::NoButton, {}));
        }
        progress.PumpProgressMessages();
    }
    EXPECT_EQ(rec.msgs, (std::vector<uint32_t>{WM_EVENT_CHANNEL_CLOSED, WM_LIVE_SLOT_ENDED, WM_SLIDER_RELEASED}));
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(progress.GetPos(), 80000);
    EXPECT_EQ(otherClicks, 0);
    // Input goes everywhere again after the loop.
    otherButton->click();
    EXPECT_EQ(otherClicks, 1);
    EXPECT_TRUE(progress.isVisible());  // the poll mode leaves it open
    progress.Close();

    // Job mode: Cancel (or Esc) stops the owner's job and closes the window.
    CProgressDlg job;
    int cancelled = 0;
    job.Create([&] { ++cancelled; }, false);
    job.show();
    job.SetRange(0, 10);  // after the show: stays shown, on top
    EXPECT_TRUE(job.isVisible());
    EXPECT_TRUE(job.windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::keyClick(&job, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(job.isVisible());
}

TEST(SkinControls, EventListColoursBarsAndTooltips) {
    UiApp();
    QWidget parent;
    parent.resize(600, 300);
    CSkinListCtrl list(&parent);
    list.setColumnCount(3);
    list.setGeometry(2, 10, 400, 98);
    list.InitScrollBars();
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0, 160, 230));
    EXPECT_EQ(list.palette().color(QPalette::Active, QPalette::HighlightedText), QColor(240, 240, 240));
    // Bars outside the list: right of it and under it.
    EXPECT_EQ(list.VBar()->geometry(), QRect(402, 10, 12, 110));
    EXPECT_EQ(list.HBar()->geometry(), QRect(2, 108, 401, 12));
    // Nothing to scroll: no thumb, at its lowest place.
    EXPECT_FALSE(list.VBar()->ThumbShown());
    EXPECT_EQ(list.VBar()->ThumbEdge(), 26);
    EXPECT_EQ(list.HBar()->ThumbEdge(), 25);
    for (int i = 0; i < 40; ++i) {
        auto* item = new QTreeWidgetItem(QStringList{QString::number(i), "b", "c"});
        list.insertTopLevelItem(0, item);
        list.SetTooltipText(i, 1, "row " + std::to_string(i));
    }
    QApplication::processEvents();
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list.VBar()->ThumbShown());
    // A quick click on the down arrow: one line, on release.
    QWidget* bar = list.VBar();
    const QPoint down(5, bar->height() - 20);
    QTest::mousePress(bar, Qt::LeftButton, {}, down);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, down);
    EXPECT_EQ(list.verticalScrollBar()->value(), 1);
    // Held: repeats after 250 ms, every 50 ms.
    QTest::mousePress(bar, Qt::LeftButton, {}, down);
    QTest::qWait(450);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, down);
    const int afterHold = list.verticalScrollBar()->value();
    EXPECT_GE(afterHold, 3);
    EXPECT_LE(afterHold, 6);
    // The top row's tooltip is the newest row's text (row 39 from the bottom).
    list.scrollToTop();
    QApplication::processEvents();
    const QRect top = list.visualItemRect(list.topLevelItem(0));
    const QPoint cell(list.header()->sectionPosition(1) + 3, top.center().y());
    EXPECT_EQ(list.TooltipAt(cell), "row 39");
    EXPECT_EQ(list.TooltipAt(QPoint(3, top.center().y())), std::nullopt);
    list.RemoveTooltipEntry(39);
    EXPECT_EQ(list.TooltipAt(cell), std::nullopt);
}

TEST(SkinControls, ToolbarListsStartAsGiven) {
    UiApp();
    QWidget parent;
    CCommandTable commands;
    int opened = 0;
    commands.Add(ID_TOOLBAR_OPEN, "Open", [&] { ++opened; });
    CMainToolBar bar(&parent);
    ASSERT_TRUE(bar.Create(commands));
    EXPECT_EQ(bar.List(285)->currentText(), "640x480");
    EXPECT_EQ(bar.List(286)->currentText(), "Channel 1");
    EXPECT_EQ(bar.List(286)->count(), 16);
    EXPECT_EQ(bar.List(287)->currentText(), "Normal");
    EXPECT_EQ(bar.List(290)->currentText(), "64");
    EXPECT_EQ(bar.ImageSizeIndex(), 2);
    EXPECT_EQ(bar.MaxResultsIndex(), 4);
    EXPECT_EQ(CMainToolBar::TooltipText(287), "Smart search sensitivity");
    EXPECT_EQ(CMainToolBar::TooltipText(292), "Remote backup file size limit");
    EXPECT_EQ(CMainToolBar::TooltipText(0), "");
    // The toolbar's button is the command's own action.
    commands.Action(ID_TOOLBAR_OPEN)->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bar.actions().count(commands.Action(ID_TOOLBAR_OPEN)), 1);
}

// Every picture is drawn for its pixel ratio, not scaled up from 1x; and the
// pictures the window asks for all exist.
TEST(SkinControls, PicturesDrawnAtTheirPixelRatio) {
    UiApp();
    for (int id : SkinArt::PictureIds()) {
        const QSize s = SkinArt::PictureSize(id);
        for (qreal dpr : {1.0, 2.0}) {
            const QPixmap pm = SkinArt::Picture(id, dpr);
            EXPECT_EQ(pm.size(), s * dpr) << id;
            EXPECT_EQ(pm.devicePixelRatio(), dpr) << id;
        }
    }
    // The 48 button pictures, both sliders' six, the panels, tab images and logo.
    for (int id : {168, 187, 184, 189, 183, 191, 207, 208, 211, 218, 213, 219, 214, 220, 215, 221, 216, 222, 212, 217,
                   244, 246, 247, 243, 250, 252, 253, 249, 312, 313, 314, 311, 352, 351, 261, 263, 258, 260, 264, 266,
                   267, 268, 323, 324, 327, 322, 325, 326, 223, 225, 226, 336, 337, 338, 306, 319, 320, 321, 130, 298})
        EXPECT_TRUE(SkinArt::PictureSize(id).isValid()) << id;
    EXPECT_FALSE(SkinArt::PictureSize(12345).isValid());
}

// The logo is painted over the menu bar's row, 30 pixels in from the right
// edge and clear of every menu item, and follows the edge; the screen's cursor
// follows what plays.
TEST(MainWindowSkin, LogoOnTheMenuRowAndTheScreenCursor) {
    UiApp();
    CWindowTestGuard guard;
    SetMessageBoxHandler([](const QString&, MessageIcon) {});
    CSettingsStore settings(JoinPath(UiTestRoot(), "skin-logo.ini"));
    CMyPellamApp app(settings, ResourceDirectory());
    CFakeSession session;
    CMainDialogHooks hooks;
    hooks.pSession = &session;
    CMyPellamDlg dlg(app, hooks);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
    auto* bar = dynamic_cast<CLogoMenuBar*>(dlg.Menu());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChildren<QLabel*>().size(), 0) << "no widget of its own";
    const QSize logo = SkinArt::PictureSize(298);
    for (int width : {1026, 1600}) {
        dlg.resize(width, 800);
        QApplication::processEvents();
        const QRect rc = bar->LogoRect();
        ASSERT_EQ(rc.size(), logo) << width;
        EXPECT_EQ(rc.right() + 1, bar->width() - CLogoMenuBar::kRightGap);
        EXPECT_TRUE(bar->rect().contains(rc));
        for (QAction* a : bar->actions()) EXPECT_FALSE(bar->actionGeometry(a).intersects(rc)) << width;
        // Its blue mark shows in the bar's own picture.
        const QImage img = bar->grab().toImage();
        int blue = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x < rc.left() + 18; ++x) {
                const QRgb c = img.pixel(QPoint(x, y) * img.devicePixelRatio());
                if (qBlue(c) > 200 && qRed(c) < 60) ++blue;
            }
        EXPECT_GT(blue, 40) << width;
    }

    struct Case {
        ViewMode view;
        PlayState play;
        int cells;
        bool bPlayCursor;
        Qt::CursorShape shape;
    } cases[] = {
        {VIEW_LOCAL_FILE, PLAY_FORWARD, 16, true, Qt::BitmapCursor},
        {VIEW_LOCAL_FILE, PLAY_PAUSED, 1, false, Qt::CrossCursor},  // a search area can be drawn
        {VIEW_NONE, PLAY_STOPPED, 1, false, Qt::ArrowCursor},
    };
    const QImage play = SkinArt::Picture(IDC_PLAY_CURSOR, dlg.devicePixelRatioF()).toImage();
    for (const Case& c : cases) {
        dlg.SetViewMode(c.view);
        dlg.SetPlayState(c.play);
        dlg.VideoScreen().SetDivision(c.cells, 0);
        EXPECT_TRUE(WaitUntil([&] { return dlg.Screen()->cursor().shape() == c.shape; }, 2000)) << c.shape;
        if (c.bPlayCursor) {
            EXPECT_EQ(dlg.Screen()->cursor().pixmap().toImage(), play);
        }
    }
    dlg.close();
}

// The cursors: drawn at 1x and 2x, the drag cursors' hot spot in their middle
// (where a drag puts a picture cursor's) on the pointer's tip, the two drag
// cursors told apart by their badge.
TEST(SkinControls, CursorsPointWhereTheirHotSpotIs) {
    UiApp();
    struct Case {
        int id;
        QPoint hot;
    } cases[] = {{IDC_DROP_CURSOR, {16, 16}}, {IDC_NO_DROP_CURSOR, {16, 16}}, {IDC_PLAY_CURSOR, {1, 1}}};
    for (const Case& c : cases) {
        EXPECT_EQ(SkinArt::CursorHotSpot(c.id), c.hot) << c.id;
        EXPECT_EQ(SkinArt::Cursor(c.id).hotSpot(), c.hot) << c.id;
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = SkinArt::Picture(c.id, dpr).toImage();
            // Just inside the pointer's tip it is opaque, just outside clear.
            const QPoint inside = (c.hot + QPoint(1, 3)) * dpr;
            const QPoint outside = (c.hot + QPoint(-2, 2)) * dpr;
            EXPECT_GT(qAlpha(img.pixel(inside)), 200) << c.id << " at " << dpr;
            EXPECT_EQ(qAlpha(img.pixel(outside)), 0) << c.id << " at " << dpr;
        }
    }
    EXPECT_NE(SkinArt::Picture(IDC_DROP_CURSOR).toImage(), SkinArt::Picture(IDC_NO_DROP_CURSOR).toImage());
    EXPECT_TRUE(SkinArt::CursorHotSpot(298).isNull()) << "not a cursor";
}
