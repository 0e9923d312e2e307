// The event handler: the steps carried out in order, records arriving inside
// a modal step handled afterwards in order, and the list's commands acting
// on the event chosen, not on whatever row it has moved to.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "addressbook/AddressBook.h"
#include "dvr/EventHandler.h"
#include "platform/DataFiles.h"
#include "platform/Settings.h"
#include "tests/dvr/FakeEventListView.h"
#include "tests/dvr/RecordingLiveRoad.h"

namespace {

// Packs one event into the 16 hex digits of a record's field, two digits per value. 104 is the
// year counted from 1900, so the time is 2004-05-12 14:30 plus nSecond. Field(8, 4) gives
// "68050C0E1E2D0804". The buffer holds those 16 digits and the closing zero.
std::string Field(int nCode, int nParameter, int nSecond = 45) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X%02X%02X", 104, 5, 12, 14, 30, nSecond, nCode,
                  nParameter);
    return buf;
}

// The port must stay 9000 + nUnit, as SetUp gives its units, because the event is matched by host
// and port. The caller owns the event until it moves it into the handler.
std::unique_ptr<PendingEvent> Client(int nUnit, const std::string& field) {
    auto e = std::make_unique<PendingEvent>();
    e->source = PendingEvent::ClientChannel;
    e->nSite = 0;
    e->nUnit = nUnit;
    e->strHost = "127.0.0.1";
    e->nPort = 9000 + nUnit;
    e->strField = field;
    return e;
}

// One object plays both the window and the live road, so the steps of both land in a single log.
// That shared log is what lets the tests check the order between window steps and connection
// steps.
struct Fakes : IEventWindow, CRecordingLiveRoad {
    // Not minimised, not in the tray, in front. With this state a unit that is not live takes the
    // full connect sequence, and a live one is listed without steps.
    EventWindowState state{false, false, true};
    std::vector<uint32_t> messages;
    bool bReplace = true;
    std::string strSaveAs;  // empty: Cancel

    // Only the window state is filled in; the other facts keep their defaults. The popup texts
    // expected below are therefore in the year-first form.
    EventRouteFacts RouteFacts() override {
        EventRouteFacts f;
        f.window = state;
        return f;
    }
    void Restore() override { log.push_back("Restore"); }
    void BringToFront() override { log.push_back("Front"); }
    // The kind is written straight after the word, so a popup of kind 0 reads "Popup0 " followed
    // by its text.
    void PostPopup(const std::string& t, int k) override { log.push_back("Popup" + std::to_string(k) + " " + t); }
    bool IsExportRunning() const override { return false; }
    // Message ids are kept out of the log, so a test can check that a step sequence ran without a
    // message, or a message came without steps.
    void ShowMessage(uint32_t id) override { messages.push_back(id); }
    bool AskReplace(const std::string&) override { return bReplace; }
    // Returning false stands for Cancel and leaves the path as it was.
    bool AskSavePath(std::string& p) override {
        if (strSaveAs.empty()) return false;
        p = strSaveAs;
        return true;
    }
};

struct EventHandlerTest : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<CSettingsStore> settings;
    std::unique_ptr<CAddressBook> book;
    Fakes fakes;
    CFakeEventListView view;
    std::unique_ptr<CEventHandler> handler;

    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() / ("qdvr-evh-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        settings = std::make_unique<CSettingsStore>((dir / "s.ini").string());
        book = std::make_unique<CAddressBook>(dir.string(), *settings);
        ConnSite site;
        site.name = "Yard";
        for (int i = 0; i < 3; ++i) {
            UnitInfo u;
            u.unitDesc = "Unit" + std::to_string(i);
            u.address = "127.0.0.1";
            u.port = 9000 + i;
            // The identifiers 3, 4 and 5 differ from the positions 0, 1 and 2, so a mix-up of the
            // two shows. SaveList relies on Unit1 having 4.
            u.uniqueIden = 3 + i;
            book->m_UnitRecArray.push_back(u);
            ConnUnit c;
            c.name = u.unitDesc;
            c.host = u.address;
            c.port = u.port;
            // Without this flag the router drops the unit's events and nothing would be listed.
            c.eventFlag = 1;
            site.units.push_back(c);
        }
        book->m_ConnSiteArray.push_back(site);
        // The same object goes in twice, once for each interface it implements.
        handler = std::make_unique<CEventHandler>(*book, fakes, fakes, 50);
        handler->List().SetView(&view);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST_F(EventHandlerTest, StepsRunInOrderAndStopWhenTheSiteDidNotConnect) {
    // Code 8 is an alarm, and parameter 4 counts from zero, so the texts say channel 5.
    handler->OnEventReceived(Client(1, Field(8, 4)));
    // Unit1 is not live and the window is in front, so the handler leaves the view, refreshes the
    // tree, connects and walks site 0, then shows the popup and the single channel. "Alone1/4"
    // keeps the zero-based unit and channel, while the popup text counts channels from one.
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"Leave", "Tree", "Connect0", "Walk0",
                                                   "Popup0 2004/05/12-14:30:45 - Ch 5 - Unit1", "Alone1/4"}));
    ASSERT_EQ(view.RowCount(), 1);
    EXPECT_EQ(view.RowText(0, 1), "Alarm on - Ch 5");

    fakes.log.clear();
    fakes.bConnects = false;
    // The failed connect ends the sequence: no walk, no popup and no single channel follow
    // "Connect0".
    handler->OnEventReceived(Client(2, Field(7, 0)));
    EXPECT_EQ(fakes.log, (std::vector<std::string>{"Leave", "Tree", "Connect0"}));
    // Listed all the same.
    EXPECT_EQ(view.RowCount(), 2);
    // Listing comes before the steps, so a failed connect does not cost the user the row.
    EXPECT_EQ(handler->Listed(), 2u);
}

TEST_F(EventHandlerTest, RecordsArrivingInsideAModalStepAreHandledAfterwardsInOrder) {
    // -1 cannot be a count, so the check below also fails if the connect step never called the
    // hook.
    int nListedInside = -1;
    fakes.onConnect = [&] {
        // The site connect's DVR Unit Login dialog runs the message loop,
        // which delivers two more records.
        fakes.onConnect = nullptr;
        // Both calls return without handling their record, because the outer event is still in its
        // connect step. They only add to the queue, which then holds two.
        handler->OnEventReceived(Client(0, Field(1, 0, 1)));
        handler->OnEventReceived(Client(2, Field(2, 0, 2)));
        // Only the outer event is in the list at this point, as it was listed before its steps
        // began.
        nListedInside = static_cast<int>(handler->List().Count());
        EXPECT_EQ(handler->Waiting(), 2u);
    };
    handler->OnEventReceived(Client(1, Field(8, 4)));
    EXPECT_EQ(nListedInside, 1);
    EXPECT_FALSE(handler->IsHandling());
    EXPECT_EQ(handler->Waiting(), 0u);
    // The outer event's steps all ran before the waiting records were listed.
    EXPECT_EQ(fakes.log.back(), "Alone1/4");
    ASSERT_EQ(view.RowCount(), 3);
    // Each record goes in on top. Unit1 was listed first, then Unit0 and Unit2 in order of
    // arrival, so the rows from the top read Unit2, Unit0, Unit1.
    EXPECT_EQ(view.RowText(0, 0), "Unit2");
    EXPECT_EQ(view.RowText(1, 0), "Unit0");
    EXPECT_EQ(view.RowText(2, 0), "Unit1");
}

TEST_F(EventHandlerTest, DroppedRecordsShowNoMessage) {
    // Three different reasons to drop an event: a port no unit has, a time message (code 50), and
    // parameter 200, which lies beyond the unit's channels. The drop counter is the only trace
    // they leave.
    auto e = Client(1, Field(7, 0));
    e->nPort = 1;  // no unit there
    handler->OnEventReceived(std::move(e));
    handler->OnEventReceived(Client(1, Field(50, 0)));
    handler->OnEventReceived(Client(1, Field(7, 200)));
    EXPECT_EQ(handler->Dropped(), 3u);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_TRUE(fakes.messages.empty());
    EXPECT_TRUE(fakes.log.empty());
}

TEST_F(EventHandlerTest, CommandsActOnTheEventChosenEvenWhenNewerOnesArrive) {
    book->m_ConnSiteArray[0].units[1].liveFlag = 1;  // in front and live: listed only
    // Units 0, 1, 2, 0, 1 report at seconds 10 to 14. Only the third is an alarm, the rest are
    // power events. With the newest on top, the alarm sits in row 2 of 5.
    for (int i = 0; i < 5; ++i) handler->OnEventReceived(Client(i % 3, Field(i == 2 ? 8 : 1, 0, 10 + i)));
    ASSERT_EQ(view.RowCount(), 5);
    EXPECT_FALSE(handler->OnContextMenu(5));  // below the last row: no menu
    ASSERT_TRUE(handler->OnContextMenu(2));   // the alarm of Unit2 at :12
    // Two events arrive while the menu is open: the row moves to 4.
    handler->OnEventReceived(Client(1, Field(1, 0, 20)));
    handler->OnEventReceived(Client(1, Field(1, 0, 21)));
    // Row 2 now holds Unit1's power event of second 14. Playing back by row would give that one;
    // the command must use the event remembered when the menu opened.
    handler->OnEventPlayback();
    ASSERT_EQ(fakes.playbacks.size(), 1u);
    EXPECT_EQ(fakes.playbacks[0].first, 2);
    EXPECT_EQ(fakes.playbacks[0].second, (EventPlaybackTime{2004, 5, 12, 14, 30, 12}));
    // An alarm is played back from the event partition, unlike the power event further down.
    EXPECT_TRUE(fakes.bPartition);
    EXPECT_EQ(fakes.log.back(), "Mark2");
    EXPECT_EQ(view.RowText(4, 1), "Alarm on - Ch 1");
    // The choice outlives the playback command, so removal hits the same alarm and leaves six of
    // the seven rows.
    handler->OnEventRemove();
    ASSERT_EQ(view.RowCount(), 6);
    for (int r = 0; r < view.RowCount(); ++r) EXPECT_NE(view.RowText(r, 1), "Alarm on - Ch 1") << r;
    // Removed meanwhile: nothing happens.
    handler->OnEventPlayback();
    EXPECT_EQ(fakes.playbacks.size(), 1u);

    // A power event plays back outside the event partition.
    handler->OnEventListDblClk(0);
    ASSERT_EQ(fakes.playbacks.size(), 2u);
    EXPECT_FALSE(fakes.bPartition);
    // Row 0 is the newest event, the one of second 21.
    EXPECT_EQ(fakes.playbacks[1].second.nSecond, 21);

    // The unit left the address book: message, the row goes, nothing connects.
    book->m_UnitRecArray.erase(book->m_UnitRecArray.begin() + 1);
    // Row 0 belongs to Unit1, whose address book record is gone although the site still holds its
    // entry.
    ASSERT_TRUE(handler->OnContextMenu(0));
    handler->OnEventPlayback();
    // Exactly one message. The row count falls from six to five, and the playback count stays at
    // two.
    EXPECT_EQ(fakes.messages, std::vector<uint32_t>{CEventHandler::kUnitRemovedId});
    EXPECT_EQ(view.RowCount(), 5);
    EXPECT_EQ(fakes.playbacks.size(), 2u);

    handler->OnEventRemoveAll();
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(handler->List().Count(), 0u);
}

TEST(EventPlaybackTime, OnlyPossibleTimes) {
    EventPlaybackTime t;
    // 2004 is a leap year, so 29 February passes; the same day in 2003 is refused below.
    EXPECT_TRUE(ParseEventPlaybackTime("20040229235959", t));
    EXPECT_EQ(t, (EventPlaybackTime{2004, 2, 29, 23, 59, 59}));
    // In order: no leap year, month 13, day 0, hour 24, minute 60, thirteen digits, a letter, the
    // year 1900, and 31 April. The year 1900 is refused here although a record's field may carry
    // it.
    for (const char* bad : {"20030229000000", "20041301000000", "20040500000000", "20040512240000", "20040512146000",
                            "2004051214304", "2004051214304x", "19000101000000", "20040431000000"})
        EXPECT_FALSE(ParseEventPlaybackTime(bad, t)) << bad;
}

TEST_F(EventHandlerTest, BadPlaybackTimeConnectsNothing) {
    // 0x13 as the month: decoded unchecked, listed, but no playback time.
    handler->OnEventReceived(Client(0, "68130C0E1E2D0100"));
    // 0x13 is month 19, yet the event is still shown to the user.
    ASSERT_EQ(view.RowCount(), 1);
    ASSERT_TRUE(handler->OnContextMenu(0));
    handler->OnEventPlayback();
    EXPECT_TRUE(fakes.playbacks.empty());
    // One message and the row stays, whereas playback for a unit that was removed also takes the
    // row away.
    EXPECT_EQ(fakes.messages.size(), 1u);
    EXPECT_EQ(view.RowCount(), 1);
}

TEST_F(EventHandlerTest, SaveList) {
    const std::string folder = (dir / "rec").string();
    MakeDirectories(folder);
    EXPECT_FALSE(handler->SaveEventList(folder));  // empty: nothing
    handler->OnEventReceived(Client(0, Field(1, 0, 1)));
    handler->OnEventReceived(Client(1, Field(2, 0, 2)));
    // The name comes from the newest event: Unit1 with identifier 4, at second 2.
    const std::string name = folder + "/04-20040512143002.txt";
    ASSERT_TRUE(handler->SaveEventList(folder));
    // Binary mode keeps the CR LF pairs as written on platforms that would translate them.
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The offset skips the header (61) and the rule (62), each with its CR LF, so the comparison
    // starts at the newest event's line. The 48 characters run four dashes into the next rule.
    EXPECT_EQ(text.substr(61 + 2 + 62 + 2, 48), "127.0.0.1 2004/05/12-14:30:02 - Power off \r\n----");

    // Exists; No, then Cancel in the file dialog: nothing written.
    fakes.bReplace = false;
    handler->OnEventReceived(Client(2, Field(3, 0, 2)));  // same time, another unit
    // Unit2's event was on top and would have changed the file name to identifier 5. Removing it
    // makes Unit1's event the newest again, so the save meets the file prepared below.
    handler->List().Remove(handler->List().IdAt(0));
    std::filesystem::remove(name);
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // save looks at the file.
    std::ofstream(name) << "old";
    EXPECT_FALSE(handler->SaveEventList(folder));
    std::ifstream again(name);
    std::string old((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "old");
    // No, then another name.
    fakes.strSaveAs = folder + "/other.log";
    EXPECT_TRUE(handler->SaveEventList(folder));
    EXPECT_TRUE(std::filesystem::exists(fakes.strSaveAs));
    // A folder that cannot take the file: 41463.
    EXPECT_FALSE(handler->SaveEventList(folder + "/missing/deeper"));
    // One message for the whole test: neither the empty list nor the cancelled dialog shows any.
    EXPECT_EQ(fakes.messages, std::vector<uint32_t>{CEventHandler::kCannotSaveId});
}
