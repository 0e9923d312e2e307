// The main window with the event side joined: a log-in opens the channels of
// watched units on simulated DVRs, records of both event paths reach the
// window's thread, a channel given up is cleared from the tree, and shut-down
// joins every receive thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/ui/UnitLoginDlg.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/EventWatchLink.h"
#include "uikit/MessageBox.h"
#include "app/ui/MyPellamDlg.h"
#include "dvr/ui/AlertPopupWnd.h"
#include "app/ui/SkinEventList.h"
#include "platform/DataFiles.h"
#include "platform/ProcessGlobals.h"
#include "platform/Settings.h"
#include "platform/Socket.h"
#include "tests/app/ui/SimWindowLinks.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/LoopbackPort.h"
#include "tests/common/TestApplication.h"
#include "tests/dvr/SimUnits.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimServer.h"

using namespace std::chrono_literals;

namespace {
std::string TestRoot() {
    return TestXdgRoot("qdvr-app-events-");
}

struct ReceivedEvent {
    PendingEvent ev;
    bool bOnUiThread = false;
};
}  // namespace

TEST(EventWatchLink, LogInWatchesUnitsEventsReachTheWindowAndShutDownJoinsEveryThread) {
    TestRoot();
    App();
    SetMinimalPasswordHashCost();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });

    // Unit 0 takes the book's DVR log-in; unit 1 wants another password,
    // which the operator types into the DVR Unit Login dialog; unit 2 is not
    // watched.
    CSimServer sim;
    AddNamedUnits(sim, 3, 1, "5678");
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;

    const std::string data = JoinPath(TestRoot(), "data-watch");
    MakeDirectories(data);
    CSettingsStore settings(JoinPath(TestRoot(), "watch.ini"));
    settings.WriteProfileInt("User Set", "WatchPort", 6161);
    std::string adminPw;
    // The administrator's address book from an earlier run.
    ASSERT_NO_FATAL_FAILURE(WriteSimBook(data, settings, sim, 3, adminPw, true, 2));

    CSimWindowLinks links(data, settings);
    CAddressBook& book = links.book;
    CEventWatchLink& events = links.events;

    std::vector<ReceivedEvent> received;
    events.SetEventHandler([&](const PendingEvent& ev) {
        received.push_back({ev, QThread::currentThread() == QCoreApplication::instance()->thread()});
    });
    // The DVR Unit Login dialog that unit 1's refusal opens.
    std::vector<QString> askedFor;
    QTimer unitLogin;
    unitLogin.setInterval(20);
    QObject::connect(&unitLogin, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CUnitLoginDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        askedFor.push_back(dlg->AddressLabel()->text());
        QTest::keyClicks(dlg->UserIdEdit(), "admin");
        QTest::keyClicks(dlg->PasswordEdit(), "5678");
        dlg->OkButton()->click();
    });
    unitLogin.start();

    CEventChannels* channels = nullptr;
    {
        CMyPellamDlg dlg(links.app, links.hooks);
        links.Attach(dlg);
        // The start-up login as the Login dialog's OK does it.
        dlg.SetLoginDialog([&](CMyPellamDlg&) { return book.Login(book.m_strAdminName, adminPw) == 1; });
        ASSERT_TRUE(dlg.OnInitDialog());
        EXPECT_EQ(events.Watch().WatchPort(), 6161);
        dlg.show();
        ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
        ASSERT_TRUE(book.IsLoggedIn());
        channels = &events.Watch().Channels();

        // The log-in opened the channels of the two watched units.
        auto& s0 = sim.Unit(0).State<CSimEventState>();
        auto& s1 = sim.Unit(1).State<CSimEventState>();
        ASSERT_TRUE(s0.WaitForOpenChannels(1, 10s));
        ASSERT_TRUE(s1.WaitForOpenChannels(1, 10s));
        EXPECT_EQ(sim.Unit(2).State<CSimEventState>().ChannelRequests(), 0);
        ASSERT_EQ(book.m_ConnSiteArray.size(), 1u);
        const ConnSite& site = book.m_ConnSiteArray[0];
        ASSERT_EQ(site.units.size(), 3u);
        EXPECT_EQ(site.watchFlag, 1);
        EXPECT_EQ(site.units[0].eventFlag, 1);
        EXPECT_EQ(site.units[1].eventFlag, 1);
        EXPECT_EQ(site.units[2].eventFlag, 0);
        ASSERT_EQ(askedFor.size(), 1u);
        EXPECT_TRUE(askedFor[0].contains(QString::number(sim.Unit(1).Port())));
        // The new DVR password is kept in the address book.
        EXPECT_EQ(book.m_UnitRecArray[1].unitPassword, "5678");
        EXPECT_EQ(channels->ThreadCount(), 2u);
        EXPECT_TRUE(boxes.empty());

        // A motion record of unit 0 arrives on the window's thread.
        std::string rec = SimEventRecord(0, 2026, 12, 19, 4, 30, 15, 7, 2);
        s0.Send(rec);
        ASSERT_TRUE(WaitUntil([&] { return events.EventsReceived() == 1; }));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_TRUE(received[0].bOnUiThread);
        EXPECT_EQ(received[0].ev.source, PendingEvent::ClientChannel);
        EXPECT_EQ(received[0].ev.nSite, 0);
        EXPECT_EQ(received[0].ev.nUnit, 0);
        EXPECT_EQ(received[0].ev.strHost, "127.0.0.1");
        EXPECT_EQ(received[0].ev.nPort, sim.Unit(0).Port());
        EXPECT_EQ(received[0].ev.strField, rec.substr(12, 16));

        // The watch-port path: after a port change, unit 0 reports to the
        // client's listener and its record reaches the window the same way.
        const int port = UnusedLoopbackPort();
        ASSERT_GT(port, 0);
        WatchPortChangeResult change = events.Watch().WatchPortChange(port);
        ASSERT_TRUE(change.bListening) << change.strListenError;
        EXPECT_EQ(change.nAccepted, 2);
        EXPECT_EQ(settings.GetProfileInt("User Set", "WatchPort", 0), port);
        std::string reported = SimEventRecord(0, 2026, 12, 19, 4, 31, 0, 8, 5);
        EXPECT_EQ(s0.Report(reported), 1);
        ASSERT_TRUE(WaitUntil([&] { return events.EventsReceived() == 2; }));
        ASSERT_EQ(received.size(), 2u);
        EXPECT_TRUE(received[1].bOnUiThread);
        EXPECT_EQ(received[1].ev.source, PendingEvent::WatchPort);
        EXPECT_EQ(received[1].ev.nUniqueIden, 0);
        EXPECT_EQ(received[1].ev.strField, reported.substr(12, 16));
        s0.CloseReports();

        // Unit 1 sends a record without ':' after its keyword: its channel is
        // given up and the tree loses its mark; unit 0 keeps watching.
        s1.Send(std::string("KAVEVENTS:") + std::string(18, '1'));
        ASSERT_TRUE(WaitUntil([&] { return book.m_ConnSiteArray[0].units[1].eventFlag == 0; }));
        EXPECT_EQ(book.m_ConnSiteArray[0].units[0].eventFlag, 1);
        EXPECT_EQ(book.m_ConnSiteArray[0].watchFlag, 1);
        EXPECT_EQ(events.EventsReceived(), 2);

        // Both events are listed, newest first, and the alarm popped up
        // (unit 0 is not live and its alarm-connection option is set).
        ASSERT_NE(events.EventList(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return events.EventList()->RowCount() == 2; }));
        EXPECT_EQ(events.EventList()->RowText(0, 1), "Alarm on - Ch 6");
        EXPECT_EQ(events.EventList()->RowText(1, 1), "Motion - Ch 3");
        ASSERT_TRUE(WaitUntil([&] { return events.Popup() && events.Popup()->HasWindow() && !events.Popup()->IsMotion(); }));
        EXPECT_EQ(events.Popup()->Text(), "2026/12/19-04:31:00 - Ch 6 - Unit0");

        // A record still queued when the window goes is freed with it.
        ASSERT_TRUE(AddEventReceived(0, 0, rec.substr(12, 16), "127.0.0.1", sim.Unit(0).Port()));
        dlg.close();
    }
    unitLogin.stop();
    // Shut-down: every receive thread joined, the units see their channels end,
    // the popup is gone.
    EXPECT_TRUE(g_bThreadDestroy.load());
    EXPECT_EQ(channels->ThreadCount(), 0u);
    EXPECT_FALSE(channels->HasOpenChannel(0, 0));
    EXPECT_TRUE(sim.Unit(0).State<CSimEventState>().WaitForOpenChannels(0, 10s));
    EXPECT_EQ(events.Popup(), nullptr);
    EXPECT_EQ(events.Watch().WatchServer(), nullptr);
    EXPECT_EQ(events.EventsReceived(), 2);
    EXPECT_TRUE(boxes.empty());
}
