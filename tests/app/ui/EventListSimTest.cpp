// The event list in the real main window with events from simulated units:
// a motion event of a viewed channel switches the view and is listed, the
// context menu acts on the event clicked while others arrive, records that
// come during a modal step wait their turn, Playback goes through the live
// road, and a flood keeps the list at its cap with the window responsive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/EventWindowSide.h"
#include "app/ui/LiveLink.h"
#include "app/ui/MyPellamDlg.h"
#include "dvr/EventHandler.h"
#include "dvr/ui/AlertPopupWnd.h"
#include "app/ui/SkinEventList.h"
#include "platform/DataFiles.h"
#include "platform/Settings.h"
#include "tests/app/ui/SimWindowLinks.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/LoopbackPort.h"
#include "tests/common/TestApplication.h"
#include "tests/dvr/RecordingLiveRoad.h"
#include "tests/dvr/SimUnits.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimSearch.h"
#include "tools/dvrsim/SimServer.h"
#include "uikit/UiText.h"
#include "platform/LanguageFile.h"
#include "platform/StringTable.h"
#include "tests/common/ScopedReset.h"

using namespace std::chrono_literals;

namespace {

// The shared road, where a site connect is always taken.
struct CRecordingRoad : CRecordingLiveRoad {
    CRecordingRoad() { bConnected = true; }
};

// Two watched units on the simulator in one site, the administrator logged in.
class EventListSim : public ::testing::Test {
protected:
    void SetUp() override {
        root = TestXdgRoot("qdvr-app-evlist-");
        App();
        SetMinimalPasswordHashCost();
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { boxes.push_back(t); });
        AddNamedUnits(sim, 2);
        std::string err;
        ASSERT_TRUE(sim.Start(err)) << err;
        const std::string data = JoinPath(root, "data-" + std::to_string(++s_nRun));
        MakeDirectories(data);
        settings = std::make_unique<CSettingsStore>(JoinPath(root, "s" + std::to_string(s_nRun) + ".ini"));
        ASSERT_NO_FATAL_FAILURE(WriteSimBook(data, *settings, sim, 2, adminPw));
        links = std::make_unique<CSimWindowLinks>(data, *settings);
        app = &links->app;
        book = &links->book;
        events = &links->events;
        dlg = std::make_unique<CMyPellamDlg>(*app, links->hooks);
        links->Attach(*dlg);
        if (WithLiveRoad()) {
            live = std::make_unique<CLiveLink>(*book);
            live->Attach(*dlg, *events);
        }
        dlg->SetLoginDialog([this](CMyPellamDlg&) { return book->Login(book->m_strAdminName, adminPw) == 1; });
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->show();
        ASSERT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));
        ASSERT_TRUE(sim.Unit(0).State<CSimEventState>().WaitForOpenChannels(1, 10s));
        ASSERT_TRUE(sim.Unit(1).State<CSimEventState>().WaitForOpenChannels(1, 10s));
        list = events->EventList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        if (dlg) dlg->close();
        dlg.reset();
        live.reset();
    }
    // The real live road of the window (the Live page and its connections).
    virtual bool WithLiveRoad() const { return false; }
    CSimEventState& Unit(int i) { return sim.Unit(static_cast<size_t>(i)).State<CSimEventState>(); }
    bool WaitForRows(int n) {
        return WaitUntil([&] { return list && list->RowCount() == n; });
    }

    static inline int s_nRun = 0;
    CWindowTestGuard guard;
    std::string root;
    std::vector<QString> boxes;
    CSimServer sim;
    std::unique_ptr<CSettingsStore> settings;
    std::string adminPw;
    std::unique_ptr<CSimWindowLinks> links;
    CMyPellamApp* app = nullptr;
    CAddressBook* book = nullptr;
    CEventWatchLink* events = nullptr;
    std::unique_ptr<CLiveLink> live;
    std::unique_ptr<CMyPellamDlg> dlg;
    CSkinEventList* list = nullptr;
};

class EventListSimLive : public EventListSim {
protected:
    bool WithLiveRoad() const override { return true; }
};

}  // namespace

TEST_F(EventListSim, MotionOfAViewedChannelSwitchesTheViewAndIsListed) {
    // Unit 1 is shown live (as the live road marks it) in a 16-cell grid.
    book->m_ConnSiteArray[0].units[1].liveFlag = 1;
    ASSERT_EQ(dlg->VideoScreen().GetDivision(), 16);
    // The unit reports to the watch port: motion on channel 6.
    const int port = UnusedLoopbackPort();
    ASSERT_TRUE(events->Watch().WatchPortChange(port).bListening);
    ASSERT_EQ(Unit(1).Report(SimEventRecord(1, 2026, 12, 19, 9, 15, 0, 7, 5)), 1);
    ASSERT_TRUE(WaitForRows(1));
    EXPECT_EQ(list->RowText(0, 0), "Unit1");
    EXPECT_EQ(list->RowText(0, 1), "Motion - Ch 6");
    EXPECT_EQ(list->RowText(0, 2), "2026/12/19-09:15:00");
    EXPECT_EQ(list->TooltipAt(0, 0), "Unit1 - 2026/12/19-09:15:00 Motion - Ch 6");
    // Channel 6 alone, and the alert.
    EXPECT_EQ(dlg->VideoScreen().GetDivision(), 1);
    EXPECT_EQ(dlg->m_nSelectedChannel.load(), 5);
    ASSERT_TRUE(WaitUntil([&] { return events->Popup() && events->Popup()->HasWindow(); }));
    EXPECT_TRUE(events->Popup()->IsMotion());
    Unit(1).CloseReports();

    // On the client channel, a record of a unit with another port on the
    // same host lists that unit; a channel out of range lists nothing.
    Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 9, 16, 0, 1, 0));
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_EQ(list->RowText(0, 0), "Unit0");
    Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 9, 17, 0, 8, 16));
    Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 9, 18, 0, 50, 0));
    Unit(1).Send(SimEventRecord(1, 2026, 12, 19, 9, 19, 0, 2, 0));
    ASSERT_TRUE(WaitForRows(3));
    EXPECT_EQ(list->RowText(0, 0), "Unit1");
    EXPECT_EQ(list->RowText(1, 0), "Unit0");
    EXPECT_TRUE(WaitUntil([&] { return events->Handler()->Dropped() == 2; }));
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EventListSim, ContextMenuActsOnTheClickedEventWhileOthersArrive) {
    CRecordingRoad road;
    events->SetLiveRoad(&road);
    for (int i = 0; i < 5; ++i) Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 10, 0, i, i == 2 ? 8 : 1, 1));
    ASSERT_TRUE(WaitForRows(5));
    ASSERT_EQ(list->RowText(2, 1), "Alarm on - Ch 2");

    // Right-click on row 2; while the menu is open two events arrive (rows
    // insert at the top), then Playback is chosen.
    list->scrollToTop();
    const QPoint at = list->visualItemRect(list->topLevelItem(2)).center();
    bool bArrived = false;
    QTimer::singleShot(50, [&] {
        Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 10, 1, 0, 1, 0));
        Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 10, 1, 1, 1, 0));
        WaitUntil([&] { return list->RowCount() == 7; }, 5000);
        bArrived = list->RowCount() == 7;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 4);
        EXPECT_EQ(menu->actions()[0]->text(), "&Playback");
        menu->actions()[0]->trigger();
        menu->close();
    });
    events->OnContextMenu(at);
    EXPECT_TRUE(bArrived);
    ASSERT_EQ(road.playbacks.size(), 1u);
    EXPECT_EQ(road.playbacks[0].first, 0);  // Unit0's address-book index
    EXPECT_EQ(road.playbacks[0].second, (EventPlaybackTime{2026, 12, 19, 10, 0, 2}));
    EXPECT_TRUE(road.bPartition);
    EXPECT_EQ(road.log.back(), "Mark0");

    // Remove through the menu, again with an arrival while it is open.
    QTimer::singleShot(50, [&] {
        Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 10, 2, 0, 1, 0));
        WaitUntil([&] { return list->RowCount() == 8; }, 5000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->actions()[2]->trigger();  // Remove
        menu->close();
    });
    events->OnContextMenu(list->visualItemRect(list->topLevelItem(4)).center());  // the alarm now
    ASSERT_EQ(list->RowCount(), 7);
    for (int r = 0; r < list->RowCount(); ++r) {
        EXPECT_NE(list->RowText(r, 1), "Alarm on - Ch 2") << r;
        // Every row keeps its own tooltip.
        EXPECT_TRUE(list->TooltipAt(r, 1).startsWith(FromUtf8(list->RowText(r, 0)) + " - ")) << r;
        EXPECT_TRUE(list->TooltipAt(r, 1).endsWith(FromUtf8(list->RowText(r, 1)))) << r;
    }
    // Remove All from the menu; then every point is below the last row: no menu.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions()[1]->trigger();
            menu->close();
        }
    });
    events->OnContextMenu(list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(events->Handler()->List().Count(), 0u);
    bool bMenu = false;
    QTimer::singleShot(50, [&] {
        if (auto* m = QApplication::activePopupWidget()) bMenu = true, m->close();
    });
    events->OnContextMenu(QPoint(5, 5));
    WaitUntil([] { return false; }, 100);
    EXPECT_FALSE(bMenu);
}

TEST_F(EventListSim, RecordsPostedDuringAModalStepAreHandledAfterItInOrder) {
    CRecordingRoad road;
    events->SetLiveRoad(&road);
    int nRowsInside = -1;
    road.onConnect = [&] {
        road.onConnect = nullptr;
        // A DVR Unit Login dialog inside the site connect, with records
        // arriving while it waits.
        QDialog modal(dlg.get());
        QTimer::singleShot(20, [&] {
            Unit(1).Send(SimEventRecord(1, 2026, 12, 19, 11, 0, 1, 1, 0));
            Unit(1).Send(SimEventRecord(1, 2026, 12, 19, 11, 0, 2, 2, 0));
            WaitUntil([&] { return events->Handler()->Waiting() == 2; }, 5000);
            nRowsInside = list->RowCount();
            modal.accept();
        });
        modal.exec();
    };
    // An alarm of Unit1 (not live, option set): the site is connected.
    Unit(1).Send(SimEventRecord(1, 2026, 12, 19, 11, 0, 0, 8, 3));
    ASSERT_TRUE(WaitForRows(3));
    EXPECT_EQ(nRowsInside, 1);
    EXPECT_EQ(list->RowText(0, 1), "Power off");
    EXPECT_EQ(list->RowText(1, 1), "Power on");
    EXPECT_EQ(list->RowText(2, 1), "Alarm on - Ch 4");
    EXPECT_EQ(road.log.back(), "Alone1/3");
}

TEST_F(EventListSim, FloodOfRecordsKeepsTheListAtItsCapAndTheWindowResponsive) {
    constexpr int kRecords = 100000;
    std::string burst;
    burst.reserve(10000 * kEventPacketSize);
    QElapsedTimer clock;
    clock.start();
    qint64 nMaxGapMs = 0, nLast = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (nLast) nMaxGapMs = std::max(nMaxGapMs, now - nLast);
        nLast = now;
    });
    tick.start();
    for (int i = 0; i < kRecords; ++i) {
        // Power and motion events of a unit in view: listed, nothing else.
        burst += SimEventRecord(0, 2026, 12, 19, 12, (i / 60) % 60, i % 60, i % 3 ? 1 : 14, i % 16);
        if (burst.size() >= 10000 * kEventPacketSize) {
            Unit(0).Send(burst);
            burst.clear();
        }
    }
    // Received on the window's thread, then worked off in slices.
    // The window's loop as it runs, without a test's pauses between passes.
    while (events->Handler()->Listed() < static_cast<uint64_t>(kRecords) && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(events->Handler()->Listed(), static_cast<uint64_t>(kRecords));
    const qint64 nTotalMs = clock.elapsed();
    tick.stop();
    const size_t nCap = events->Handler()->List().Cap();
    EXPECT_LE(static_cast<size_t>(list->RowCount()), nCap);
    EXPECT_GE(static_cast<size_t>(list->RowCount()), nCap * 9 / 10);
    EXPECT_EQ(events->Handler()->Listed(), static_cast<uint64_t>(kRecords));
    // The newest on top, its tooltip its own.
    EXPECT_EQ(list->TooltipAt(0, 0), "Unit0 - 2026/12/19-12:46:39 Signal on - Ch 16");
    EXPECT_LT(nMaxGapMs, 500);
    std::printf("flood: %d records in %lld ms, longest pause of the window's loop %lld ms, %d rows\n", kRecords,
                static_cast<long long>(nTotalMs), static_cast<long long>(nMaxGapMs), list->RowCount());
}

// The list in the window, in English and in Korean, grabbed for a look.
TEST_F(EventListSim, ListInTheWindowInEnglishAndKorean) {
    CScopedReset english{[] { CStringTable::Current().UseEnglish(); }};
    MakeDirectories(QDVR_GRAB_DIR);
    for (const char* lang : {"English", "Korean"}) {
        if (std::string(lang) == "Korean") {
            CLanguageFile ko;
            std::string err;
            ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
            CStringTable::Current().UseLanguage("Korean", ko);
        }
        events->Handler()->OnEventRemoveAll();
        list->InitEventList();
        Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 8, 0, 0, 1, 0));
        Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 8, 5, 10, 11, 2));
        Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 8, 7, 30, 100, 95));
        ASSERT_TRUE(WaitForRows(3));
        EXPECT_EQ(list->headerItem()->text(0), LoadText(IDS_EVENT_COLUMN_UNIT));
        EXPECT_FALSE(list->accessibleName().isEmpty());
        dlg->resize(1000, 700);
        WaitUntil([] { return false; }, 100);
        const std::string png = JoinPath(QDVR_GRAB_DIR, std::string("event-list-") + lang + ".png");
        ASSERT_TRUE(dlg->grab().save(QString::fromStdString(png)));
        // The menu too.
        std::unique_ptr<QMenu> menu(events->BuildContextMenu(dlg.get()));
        menu->adjustSize();
        menu->grab().save(QString::fromStdString(JoinPath(QDVR_GRAB_DIR, std::string("event-menu-") + lang + ".png")));
    }
}

TEST_F(EventListSimLive, PlaybackFromTheListOpensTheUnitsRecordingsAtTheEventsTime) {
    // Unit 1 reports motion on its own channel; with its alarm connection off
    // the view stays, and the row is all that changes.
    book->m_UnitRecArray[1].alarmOption = 0;
    Unit(1).Send(SimEventRecord(1, 2026, 12, 19, 9, 15, 7, 7, 5));
    ASSERT_TRUE(WaitForRows(1));
    Unit(0).Send(SimEventRecord(0, 2026, 12, 19, 9, 16, 0, 1, 0));
    ASSERT_TRUE(WaitForRows(2));
    ASSERT_EQ(list->RowText(1, 0), "Unit1");
    EXPECT_EQ(dlg->GetViewMode(), VIEW_NONE);

    // A double click on Unit1's row: remote playback of Unit1 from 09:15:07 in
    // the event partition, through the live road's playback stream.
    list->scrollToTop();
    list->setCurrentItem(list->topLevelItem(1));
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    ASSERT_TRUE(WaitUntil([&] { return sim.Unit(1).State<CSimSearchState>().BaseTime() == "A20261219091507"; }));
    EXPECT_EQ(dlg->GetViewMode(), VIEW_REMOTE_PLAYBACK);
    EXPECT_TRUE(WaitUntil([&] { return dlg->IsConnected(); }));
    EXPECT_TRUE(sim.Unit(0).State<CSimSearchState>().BaseTime().empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

    // The other row, from its context menu: the first playback is stopped and
    // Unit0 plays from 09:16:00 outside the event partition.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions()[0]->trigger();
            menu->close();
        }
    });
    events->OnContextMenu(list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_TRUE(WaitUntil([&] { return sim.Unit(0).State<CSimSearchState>().BaseTime() == "N20261219091600"; }));
    EXPECT_EQ(dlg->GetViewMode(), VIEW_REMOTE_PLAYBACK);
    EXPECT_EQ(list->RowCount(), 2);  // playback keeps the rows
}
