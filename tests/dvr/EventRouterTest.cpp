// The event router: which unit an event belongs to, what is listed, and the
// steps of the two decision tables.
#include <gtest/gtest.h>

#include <cstdio>

#include "dvr/EventRouter.h"

namespace {

// Two hex digits hold a year from 1900 to 2155; anything outside that would shift the values after
// it. The defaults give 2004-05-12 14:30:45.
std::string Field(int nCode, int nParameter, int nYear = 2004, int nMonth = 5, int nDay = 12, int nHour = 14,
                  int nMinute = 30, int nSecond = 45) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X%02X%02X", nYear - 1900, nMonth, nDay, nHour, nMinute,
                  nSecond, nCode, nParameter);
    return buf;
}

// An event from a channel the client opened knows its site and unit position as well as host and
// port. It carries no unit identifier; the router has to look that up.
PendingEvent Client(int nSite, int nUnit, const std::string& host, int port, const std::string& field) {
    PendingEvent e;
    e.source = PendingEvent::ClientChannel;
    e.nSite = nSite;
    e.nUnit = nUnit;
    e.strHost = host;
    e.nPort = port;
    e.strField = field;
    return e;
}

// An event from the watch port brings only the index the unit reported. Site, unit and host stay
// at their defaults and must not be needed.
PendingEvent Watch(int nIndex, const std::string& field) {
    PendingEvent e;
    e.source = PendingEvent::WatchPort;
    e.nUniqueIden = nIndex;
    e.strField = field;
    return e;
}

// Turns the steps into one line of words, so a table row can state both which steps come and their
// order. "If" marks the point after which steps depend on the connection.
std::string Names(const std::vector<EventAction>& v) {
    std::string s;
    for (const EventAction& a : v) {
        if (!s.empty()) s += ' ';
        switch (a.kind) {
        case EventActionKind::Restore: s += "Restore"; break;
        case EventActionKind::Popup: s += "Popup"; break;
        case EventActionKind::Preset: s += "Preset"; break;
        case EventActionKind::Alone: s += "Alone"; break;
        case EventActionKind::BringToFront: s += "Front"; break;
        case EventActionKind::LeaveView: s += "Leave"; break;
        case EventActionKind::RefreshLiveTree: s += "Tree"; break;
        case EventActionKind::ConnectSite: s += "Connect"; break;
        case EventActionKind::IfConnected: s += "If"; break;
        case EventActionKind::WalkSiteItems: s += "Walk"; break;
        }
    }
    return s;
}

// Two units on one host, told apart by their ports, in one site; the first
// also in a second site.
struct Book {
    // The address book's records and the sites' entries are separate copies of the same units. The
    // tests change one without the other to see which of them the router reads.
    std::vector<UnitInfo> units;
    std::vector<ConnSite> sites;
    Book() {
        for (int i = 0; i < 2; ++i) {
            UnitInfo u;
            u.unitDesc = "Unit" + std::to_string(i);
            u.address = "10.0.0.5";
            u.port = 8000 + i;
            // Identifiers 3 and 4 stand at positions 0 and 1, so an identifier used as a position
            // would fail.
            u.uniqueIden = 3 + i;
            units.push_back(u);
        }
        ConnSite a, b;
        a.name = "Yard";
        b.name = "Gate";
        for (const UnitInfo& u : units) {
            ConnUnit c;
            c.name = u.unitDesc;
            c.host = u.address;
            c.port = u.port;
            c.uniqueIden = u.uniqueIden;
            c.eventFlag = 1;
            a.units.push_back(c);
        }
        a.watchFlag = 1;
        // Copied after the flags are set, so Unit0 may raise events in both sites. Later changes
        // to one copy, such as liveFlag, leave the other alone.
        b.units.push_back(a.units[0]);
        b.watchFlag = 1;
        sites = {a, b};
    }
};

EventRouteFacts Facts(bool bMin, bool bTray, bool bFront) {
    EventRouteFacts f;
    f.window = {bMin, bTray, bFront};
    return f;
}

}  // namespace

TEST(EventRouter, ListsTheEventWithItsTextsAndTheUnitsOwnIndex) {
    Book b;
    CEventRouter r;
    EventRouteFacts f = Facts(false, false, true);
    f.nDateType = 1;
    EventRouting out = r.Route(Client(0, 1, "10.0.0.5", 8001, Field(7, 2)), b.units, b.sites, f);
    ASSERT_TRUE(out.bListed) << out.strDropped;
    // The event carries no identifier, so 4 can only come from the address book record found
    // through the port.
    EXPECT_EQ(out.listing.rec.uniqueIden, 4);
    EXPECT_EQ(out.listing.rec.strTime, "20040512143045");
    EXPECT_EQ(out.listing.rec.nEventCode, 7);
    EXPECT_EQ(out.listing.rec.nChannel, 3);
    EXPECT_EQ(out.listing.strUnit, "Unit1");
    EXPECT_EQ(out.listing.strEvent, "Motion - Ch 3");
    // The DATE column follows the date type; the tooltip is always year first.
    EXPECT_EQ(out.listing.strDate, "05/12/2004-14:30:45");
    EXPECT_EQ(out.listing.strTooltip, "Unit1 - 2004/05/12-14:30:45 Motion - Ch 3");
    EXPECT_EQ(out.strPopupText, "05/12/2004-14:30:45 - Ch 3 - Unit1");
    // Channel 12: the two characters after "Ch" are the number's.
    out = r.Route(Client(0, 1, "10.0.0.5", 8001, Field(8, 11)), b.units, b.sites, f);
    // The number takes two places: channel 3 is padded to "Ch 3", while 12 fills both and leaves
    // no space after "Ch".
    EXPECT_EQ(out.strPopupText, "05/12/2004-14:30:45 - Ch12 - Unit1");
}

TEST(EventRouter, Matching) {
    struct Case {
        const char* name;
        // Changes the book before the event is routed; left empty, the book is used as built.
        std::function<void(Book&)> setup;
        PendingEvent ev;
        bool bListed;
        int nUniqueIden;
    };
    // Parameter 0 is the first channel, which each unit has, so these cases turn on the matching
    // alone.
    const std::string motion = Field(7, 0);
    // Parameters count channels from zero: a unit with 16 channels takes 0 to 15, and model code
    // 910 takes 0 to 8. The limit applies to channel events only, which is why a menu event with
    // 95 is listed. Site 1 holds a single unit, so unit 1 there no longer exists.
    const Case cases[] = {
        {"two units on one host: the port picks the unit", {}, Client(0, 1, "10.0.0.5", 8001, motion), true, 4},
        {"the other port on the same host", {}, Client(0, 0, "10.0.0.5", 8000, motion), true, 3},
        {"host without a unit on that port", {}, Client(0, 0, "10.0.0.5", 8002, motion), false, 0},
        {"unknown host", {}, Client(0, 0, "10.0.0.6", 8000, motion), false, 0},
        {"site no longer in the tree", {}, Client(2, 0, "10.0.0.5", 8000, motion), false, 0},
        {"unit no longer in the site", {}, Client(1, 1, "10.0.0.5", 8000, motion), false, 0},
        {"event flag clear", [](Book& b) { b.sites[0].units[0].eventFlag = 0; },
         Client(0, 0, "10.0.0.5", 8000, motion), false, 0},
        // The same unit in two sites, the second live: the first site's
        // channel is dropped, the second's listed: one listing.
        {"same unit, other site live: dropped", [](Book& b) { b.sites[1].units[0].liveFlag = 1; },
         Client(0, 0, "10.0.0.5", 8000, motion), false, 0},
        {"same unit, from the live site", [](Book& b) { b.sites[1].units[0].liveFlag = 1; },
         Client(1, 0, "10.0.0.5", 8000, motion), true, 3},
        {"time message", {}, Client(0, 0, "10.0.0.5", 8000, Field(50, 0)), false, 0},
        {"time message, watch port", {}, Watch(3, Field(50, 0)), false, 0},
        {"channel 16 of a 16-channel unit", {}, Client(0, 0, "10.0.0.5", 8000, Field(7, 16)), false, 0},
        {"channel 255", {}, Watch(3, Field(8, 255)), false, 0},
        {"channel 9 of a 9-channel unit", [](Book& b) { b.sites[0].units[0].modelCode = 910; },
         Client(0, 0, "10.0.0.5", 8000, Field(11, 9)), false, 0},
        {"channel 8 of a 9-channel unit", [](Book& b) { b.sites[0].units[0].modelCode = 910; },
         Client(0, 0, "10.0.0.5", 8000, Field(11, 8)), true, 3},
        {"menu event: the parameter is no channel", {}, Client(0, 0, "10.0.0.5", 8000, Field(100, 95)), true, 3},
        {"watch port: by the reported index", {}, Watch(4, motion), true, 4},
        {"watch port: unknown index", {}, Watch(9, motion), false, 0},
        {"watch port: no watched unit of that name", [](Book& b) { b.sites[0].units[1].eventFlag = 0; },
         Watch(4, motion), false, 0},
    };
    for (const Case& c : cases) {
        Book b;
        // Calling an empty std::function throws, hence the test first.
        if (c.setup) c.setup(b);
        CEventRouter r;
        EventRouting out = r.Route(c.ev, b.units, b.sites, Facts(false, false, true));
        EXPECT_EQ(out.bListed, c.bListed) << c.name << ": " << out.strDropped;
        if (c.bListed) {
            EXPECT_EQ(out.listing.rec.uniqueIden, c.nUniqueIden) << c.name;
        } else {
            // A dropped event must not move the window or connect anything either.
            EXPECT_TRUE(out.actions.empty()) << c.name;
        }
    }
}

TEST(EventRouter, WatchPortPicksTheLiveSitesUnitElseTheLastSites) {
    CEventRouter r;
    {
        Book b;  // nothing live: the candidate of the later site wins
        EventRouting out = r.Route(Watch(3, Field(1, 0)), b.units, b.sites, Facts(false, false, true));
        // The slot is the position in the address book, which is the same whichever site is
        // chosen.
        EXPECT_EQ(out.nUnitSlot, 0);
        EXPECT_EQ(out.nSite, 1);
    }
    {
        Book b;  // site 0 live (and watched): its unit
        // The live unit is Unit1, while the event comes from Unit0. It is the site being live that
        // counts, not the unit itself.
        b.sites[0].units[1].liveFlag = 1;
        EventRouting out = r.Route(Watch(3, Field(1, 0)), b.units, b.sites, Facts(false, false, true));
        EXPECT_EQ(out.nUnitSlot, 0);
        EXPECT_EQ(out.nSite, 0);
    }
}

TEST(EventRouter, DecisionTables) {
    enum Win { Tray, Min, Behind, Front };
    enum Unit { Live, Option, NoOption };
    struct Case {
        bool bWatch;
        Win win;
        Unit unit;
        const char* actions;
    };
    // The place of "Front" and "Popup" depends on the window: behind another program, the client
    // path raises it after the channel is shown and pops up last. In the tray, an event that has
    // to connect pops up twice, before the connect and after the walk. On the watch path the popup
    // leads in each row that has steps.
    const Case cases[] = {
        // Client-opened path.
        {false, Tray, Live, "Restore Popup Preset Alone"},
        {false, Min, Live, "Restore Popup Preset Alone"},
        {false, Behind, Live, "Preset Alone Front Popup"},
        {false, Front, Live, ""},
        {false, Tray, Option, "Leave Tree Restore Popup Connect If Walk Popup Alone"},
        {false, Min, Option, "Leave Tree Restore Connect If Walk Popup Alone"},
        {false, Behind, Option, "Leave Tree Connect If Walk Alone Front Popup"},
        {false, Front, Option, "Leave Tree Connect If Walk Popup Alone"},
        {false, Min, NoOption, ""},
        {false, Behind, NoOption, ""},
        {false, Front, NoOption, ""},
        // Event-watch path: the popup first (option set and channel not in view).
        {true, Min, Live, "Popup Restore Preset Alone"},
        {true, Behind, Live, "Popup Preset Alone Front"},
        {true, Front, Live, "Popup Preset Alone"},
        {true, Min, Option, "Popup Leave Tree Restore Connect If Walk Alone"},
        {true, Behind, Option, "Popup Leave Tree Connect If Walk Alone Front"},
        {true, Front, Option, "Popup Leave Tree Connect If Walk Alone"},
        {true, Front, NoOption, ""},
        {true, Min, NoOption, ""},
    };
    for (const Case& c : cases) {
        Book b;
        // Both sites' copies of Unit0 go live. With only site 1 live, the client event from site 0
        // would be dropped, as in the Matching test.
        if (c.unit == Live) b.sites[0].units[0].liveFlag = 1, b.sites[1].units[0].liveFlag = 1;
        // The option is read from the address book record, not from the site's entry.
        if (c.unit == NoOption) b.units[0].alarmOption = 0;
        // A new router for each case, because it remembers its last popup and could hold back the
        // next one on the watch path.
        CEventRouter r;
        // A window in the tray counts as minimised too, so Tray sets both flags.
        EventRouteFacts f = Facts(c.win == Tray || c.win == Min, c.win == Tray, c.win == Front);
        PendingEvent ev = c.bWatch ? Watch(3, Field(8, 4)) : Client(0, 0, "10.0.0.5", 8000, Field(8, 4));
        EventRouting out = r.Route(ev, b.units, b.sites, f);
        // The rows without steps must still be listed; the option governs only what happens beyond
        // that.
        ASSERT_TRUE(out.bListed) << out.strDropped;
        const std::string where = std::string(c.bWatch ? "watch " : "client ") + std::to_string(c.win) + "/" +
                                  std::to_string(c.unit);
        EXPECT_EQ(Names(out.actions), c.actions) << where;
        for (const EventAction& a : out.actions) {
            if (a.kind == EventActionKind::Alone) {
                EXPECT_EQ(a.nUnit, 0) << where;
                // The steps keep the zero-based channel of the record, although the texts show
                // channel 5.
                EXPECT_EQ(a.nChannel, 4) << where;
                // Only the watch path asks for the single channel.
                EXPECT_EQ(a.bSingleChannel, c.bWatch) << where;
            }
            if (a.kind == EventActionKind::Popup) {
                EXPECT_EQ(a.nKind, 0) << where;
            }
            if (a.kind == EventActionKind::ConnectSite || a.kind == EventActionKind::WalkSiteItems) {
                // These steps appear only while nothing is live. The client event stays with its
                // own site 0, and the watch event takes the last site holding the unit, which is
                // 1.
                EXPECT_EQ(a.nSite, c.bWatch ? 1 : 0) << where;
            }
        }
    }
}

TEST(EventRouter, WatchPortPopsUpOncePerChannelAlreadyInView) {
    Book b;
    b.sites[0].units[0].liveFlag = 1;
    CEventRouter r;
    EventRouteFacts f = Facts(false, false, true);
    // Reports one channel as already shown alone: parameter 4 of Unit0, again counted from zero.
    f.isShownAlone = [](const UnitInfo& u, int ch) { return u.uniqueIden == 3 && ch == 4; };
    // All calls share one router, so each result depends on the popups before it. Changing the
    // order of the checks below changes what they test.
    auto popups = [&](const PendingEvent& ev) {
        EventRouting out = r.Route(ev, b.units, b.sites, f);
        return static_cast<int>(std::count_if(out.actions.begin(), out.actions.end(),
                                              [](const EventAction& a) { return a.kind == EventActionKind::Popup; }));
    };
    // The channel is already shown alone on this first call, yet it pops up. Being in view is not
    // enough; the router must also have popped up for it before.
    EXPECT_EQ(popups(Watch(3, Field(7, 4))), 1);  // the first for this unit and channel
    EXPECT_EQ(popups(Watch(3, Field(7, 4))), 0);  // the same again: already in view
    EXPECT_EQ(popups(Watch(3, Field(7, 5))), 1);  // another channel
    // Kept counting from one, so parameter 5 is remembered as 6.
    EXPECT_EQ(r.LastPopupChannel(), 6);
    f.window.bInFront = false;                    // another program in front: again
    // The same event as the one before it, now with the window behind another program, where the
    // user could miss it without a popup.
    EXPECT_EQ(popups(Watch(3, Field(7, 5))), 1);
}
