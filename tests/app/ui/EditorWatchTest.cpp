// The Unit dialog's Update closes every event channel: afterwards the watched
// unit of a simulated DVR has its channel open again, and the old channel's
// end does not clear the unit's mark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/ui/AddressBookCommands.h"
#include "addressbook/ui/UnitDlg.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/DataFiles.h"
#include "platform/Settings.h"
#include "tests/app/ui/SimWindowLinks.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/TestApplication.h"
#include "tests/dvr/SimUnits.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimServer.h"
#include "uikit/MessageBox.h"

using namespace std::chrono_literals;

// Runs the main window against a simulated DVR, changes a unit through the modal Unit dialog and
// checks that event watching survives the update. The simulator counts channel requests and open
// channels, while the address book holds the flags that mark a watched unit, so both ends of the
// connection are compared. The order is login, first channel open, edit, new channel open, then a
// pause for the old channel's late end.
TEST(EditorWatch, UpdateInTheUnitDialogLeavesTheWatchedUnitsChannelOpen) {
    const std::string root = TestXdgRoot("qdvr-app-editor-watch-");
    App();
    SetMinimalPasswordHashCost();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });

    CSimServer sim;
    AddNamedUnits(sim, 1);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;

    const std::string data = JoinPath(root, "data");
    MakeDirectories(data);
    CSettingsStore settings(JoinPath(root, "watch.ini"));
    std::string adminPw;
    ASSERT_NO_FATAL_FAILURE(WriteSimBook(data, settings, sim, 1, adminPw, false));

    CSimWindowLinks links(data, settings);
    CAddressBook& book = links.book;
    CEventWatchLink& events = links.events;
    {
        CMyPellamDlg dlg(links.app, links.hooks);
        links.Attach(dlg);
        dlg.SetLoginDialog([&](CMyPellamDlg&) { return book.Login(book.m_strAdminName, adminPw) == 1; });
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.show();
        ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
        auto& state = sim.Unit(0).State<CSimEventState>();
        ASSERT_TRUE(state.WaitForOpenChannels(1, 10s));
        ASSERT_EQ(book.m_ConnSiteArray[0].units[0].eventFlag, 1);
        // Taken before the edit. The count of open channels is 1 both before and after, so only a
        // higher request count proves that the channel was opened anew.
        const int requests = state.ChannelRequests();

        bool updated = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // RunUnitDialog blocks in its own event loop, where this timer keeps firing. Until the
            // dialog is up the cast gives null and the tick does nothing; the flag stops later
            // ticks from updating twice.
            auto* unit = qobject_cast<CUnitDlg*>(QApplication::activeModalWidget());
            if (!unit || updated) return;
            updated = true;
            QTest::keyClicks(unit->Edit(UnitField::Notes), "gate");
            unit->UpdateButton()->click();
        });
        poll.start(10);
        RunUnitDialog(&dlg, book);
        poll.stop();
        ASSERT_TRUE(updated);

        // A new channel was opened after the old one was closed.
        ASSERT_TRUE(WaitUntil([&] { return state.ChannelRequests() > requests; }));
        EXPECT_TRUE(state.WaitForOpenChannels(1, 10s));
        // The old channel's end reaches the window and leaves the new one marked.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Checked after half a second of event handling, since the old channel's end could arrive
        // late and wrongly clear the mark of the new one.
        EXPECT_TRUE(events.Watch().Channels().HasOpenChannel(0, 0));
        EXPECT_EQ(book.m_ConnSiteArray[0].units[0].eventFlag, 1);
        EXPECT_EQ(book.m_ConnSiteArray[0].watchFlag, 1);
        EXPECT_EQ(book.m_UnitRecArray[0].notes, "gate");
        dlg.close();
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
    // The handler refers to the local boxes, so it is removed before that vector goes out of
    // scope.
    SetMessageBoxHandler({});
}
