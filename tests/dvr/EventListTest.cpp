// The event list model: rows and tooltips in step with the events, the cap,
// the saved file and its name.
#include <gtest/gtest.h>

#include "dvr/EventList.h"
#include "tests/dvr/FakeEventListView.h"

namespace {

// Fills the texts from the same formatting functions the program uses, so rows and tooltips look
// real. nChannel counts from one here, since it goes into the text unchanged.
EventListing Listing(int nIden, const std::string& time, int nCode, int nChannel, const std::string& unit) {
    EventListing l;
    l.rec = {nIden, time, nCode, nChannel};
    l.strUnit = unit;
    l.strEvent = FormatEventText(nCode, nChannel);
    l.strDate = RegroupEventRecTime(time);
    l.strTooltip = unit + " - " + RegroupEventRecTime(time) + " " + l.strEvent;
    return l;
}

// i also becomes the seconds, padded to two digits. Numbered(1) is Unit1 at 14:30:01 with "Motion
// - Ch 2". Keep i below 60 for a real time.
EventListing Numbered(int i) {
    return Listing(i, "200405121430" + std::string(i < 10 ? "0" : "") + std::to_string(i), 7, i + 1,
                   "Unit" + std::to_string(i));
}

// Checks the view against the model row by row; entry r of the list must be row r of the view. The
// ASSERT leaves only this helper, not the calling test.
void ExpectTooltipsMatchRows(const CFakeEventListView& v, const CEventList& list) {
    ASSERT_EQ(v.RowCount(), static_cast<int>(list.Count()));
    for (int r = 0; r < v.RowCount(); ++r) {
        const EventEntry& e = list.Entries()[static_cast<size_t>(r)];
        EXPECT_EQ(v.RowText(r, 0), e.listing.strUnit) << r;
        // Both columns checked carry the tooltip of the whole event.
        EXPECT_EQ(v.TipOfRow(r, 0), e.listing.strTooltip) << r;
        EXPECT_EQ(v.TipOfRow(r, 1), e.listing.strTooltip) << r;
    }
}

}  // namespace

TEST(EventList, RemovingTheThirdOfFiveKeepsEveryTooltipOnItsOwnRow) {
    CFakeEventListView view;
    CEventList list;
    list.SetView(&view);
    std::vector<uint64_t> ids;
    // The ids come back in order of adding, while the rows run the other way: ids[4] is row 0 and
    // ids[0] is row 4.
    for (int i = 0; i < 5; ++i) ids.push_back(list.Add(Numbered(i)));
    ExpectTooltipsMatchRows(view, list);
    // Row 2 from the top is the third newest: Unit2.
    ASSERT_EQ(list.IdAt(2), ids[2]);
    EXPECT_TRUE(list.Remove(ids[2]));
    EXPECT_EQ(list.Count(), 4u);
    // A removed id has no row, and removing it again reports false without touching another event.
    EXPECT_EQ(list.RowOf(ids[2]), -1);
    EXPECT_FALSE(list.Remove(ids[2]));
    ExpectTooltipsMatchRows(view, list);
    // The rows are now Unit4, Unit3, Unit1, Unit0. A tooltip tied to the old row number would
    // still show Unit2 here.
    EXPECT_EQ(view.TipOfRow(2), "Unit1 - 2004/05/12-14:30:01 Motion - Ch 2");
    // A newer event on top moves no older key.
    list.Add(Numbered(7));
    ExpectTooltipsMatchRows(view, list);
    list.RemoveAll();
    EXPECT_EQ(view.RowCount(), 0);
    // Tooltips are held apart from the rows in the fake view, so they need their own check for
    // leftovers.
    EXPECT_TRUE(view.tips.empty());
}

TEST(EventList, FullListDropsTheOldestAndStaysAtItsCap) {
    CFakeEventListView view;
    CEventList list(20);
    list.SetView(&view);
    uint64_t first = list.Add(Numbered(0));
    uint64_t last = 0;
    // The remainder keeps the seconds below 50. Listings repeat after 50 adds, so an event has to
    // be told apart by its id, not its content.
    for (int i = 1; i < 95; ++i) {
        last = list.Add(Numbered(i % 50));
        // Checked after each add, so the list may not pass its cap even for a moment between two
        // events.
        ASSERT_LE(list.Count(), 20u);
    }
    // The lower bound leaves room for dropping more than one old event at a time, but not for
    // emptying the list.
    EXPECT_GE(list.Count(), 18u);
    EXPECT_EQ(list.RowOf(first), -1);
    EXPECT_EQ(list.RowOf(last), 0);
    ExpectTooltipsMatchRows(view, list);
}

TEST(EventList, PruneDropsRowsWithoutUnitOrEventText) {
    CFakeEventListView view;
    CEventList list;
    list.SetView(&view);
    list.Add(Numbered(0));
    // The two rows without a unit are neighbours on purpose: a loop that steps on after removing a
    // row would skip the second.
    list.Add(Listing(1, "20040512143001", 7, 1, ""));
    list.Add(Listing(2, "20040512143002", 7, 1, ""));
    list.Add(Numbered(3));
    EXPECT_TRUE(list.Prune());
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Entries()[0].listing.strUnit, "Unit3");
    EXPECT_EQ(list.Entries()[1].listing.strUnit, "Unit0");
    ExpectTooltipsMatchRows(view, list);
    // The result tells whether anything was dropped, so a second pass over a clean list reports
    // false.
    EXPECT_FALSE(list.Prune());
}

TEST(EventList, SavedFileWithTwoEvents) {
    UnitInfo a, b;
    a.address = "192.168.0.10";
    a.uniqueIden = 3;
    b.address = "dvr.example";
    b.uniqueIden = 4;
    // The first value is the unit's identifier, which is how the address for each line is found.
    std::vector<EventRec> events = {{3, "20040512143045", 7, 3}, {4, "20040512120000", 1, 1}};
    const std::string rule(62, '-');
    // Each event line is followed by a rule, addresses are not padded to a column width, and a
    // power event has no channel.
    const std::string expected = std::string("   IP Address      Date       Time     Desc            Ch    \r\n") +
                                 rule + "\r\n" + "192.168.0.10 2004/05/12-14:30:45 - Motion - Ch 3 \r\n" + rule +
                                 "\r\n" + "dvr.example 2004/05/12-12:00:00 - Power on \r\n" + rule + "\r\n";
    EXPECT_EQ(FormatEventListFile(events, {a, b}), expected);
    EXPECT_EQ(std::string(kEventListHeader).size(), 61u);
    // Six lines, each ending in CR LF.
    const std::string text = FormatEventListFile(events, {a, b});
    size_t lines = 0;
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(lines, 6u);
    // The first line feed must come right after the first carriage return, so no bare one precedes
    // it.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // A unit that left the address book gives an empty address.
    EXPECT_EQ(FormatEventListFile({{9, "20040512143045", 8, 1}}, {a}).substr(61 + 2 + 62 + 2, 24),
              " 2004/05/12-14:30:45 - A");
}

// The identifier is padded to at least two digits and never cut, and a folder ending in a slash
// gets no second one.
TEST(EventList, FileNames) {
    EXPECT_EQ(EventListFileName("/rec", 3, "20040512143045"), "/rec/03-20040512143045.txt");
    EXPECT_EQ(EventListFileName("/rec/", 123, "20040512143045"), "/rec/123-20040512143045.txt");
    EXPECT_EQ(EventListFileName("/rec", 0, "20040512143045"), "/rec/00-20040512143045.txt");
}
