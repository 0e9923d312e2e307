// The Log View without its window: event and time texts, the page list and
// its paging, sorting by time, the motion flag, and Log Save byte for byte,
// against a scripted owner and against the simulator's log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/LogViewModel.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "tests/setup/SetupFakes.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/dvrsim/SimSetupStore.h"

namespace {
using Rec = std::vector<uint8_t>;
// A page or block reply: count (or the skipped byte), then the records.
std::string Reply(uint8_t code, uint8_t first, const std::vector<Rec>& recs) {
    std::vector<uint8_t> data{first};
    for (const Rec& r : recs) data.insert(data.end(), r.begin(), r.end());
    return FrameOf(code, data);
}
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
}  // namespace

TEST(LogView, EventAndTimeTexts) {
    struct Case {
        uint8_t code, param;
        const char* text;
    } cases[] = {{7, 2, "Motion - Ch 3"},
                 {9, 3, "03 Menu modified"},
                 {100, 95, "CL menu modified - camera"},
                 {100, 4, "05 Menu modified - camera"},
                 {105, 89, "90 Menu modified - administration"},
                 {4, 0, "undefined event"},
                 {1, 9, "Power on"},
                 {14, 15, "Signal on - Ch 16"}};
    for (const Case& c : cases) EXPECT_EQ(EventText({124, 3, 1, 0, 0, 0, c.code, c.param}), c.text);
    const EventLogRecord r{108, 3, 30, 2, 5, 9, 1, 0};
    EXPECT_EQ(TimeText(r, 0), "2008/03/30-02:05:09");
    EXPECT_EQ(TimeText(r, 1), "03/30/2008-02:05:09");
    EXPECT_EQ(TimeText(r, 2), "30/03/2008-02:05:09");
    EXPECT_EQ(SafeFileNamePart("../Lobby/East:1"), "_Lobby_East_1");
    EXPECT_EQ(SafeFileNamePart(".."), "unit");
}

TEST(LogView, PagesBlankRowsSortingAndPaging) {
    CTableOwner owner;
    // Page 0: a 1999 record, a month-13 record, two real ones across a year end.
    owner.gets["41"] = Reply(0x41, 4, {{99, 1, 1, 0, 0, 0, 1, 0}, {105, 13, 1, 0, 0, 0, 1, 0},
                                       {124, 12, 31, 23, 0, 0, 7, 2}, {125, 1, 1, 1, 0, 0, 11, 0}});
    owner.gets["43"] = Reply(0x43, 1, {{124, 6, 1, 0, 0, 0, 2, 0}});
    owner.gets["42"] = Reply(0x42, 0, {});
    CLogViewModel log(owner, 0, 0, 1);  // month first: "12/31/2024" sorts above "01/01/2025" as text
    log.Search(2024, 12, 1, CLogViewModel::kAll);
    EXPECT_EQ(owner.Sets(), (std::vector<std::string>{log.SearchFrame(2024, 12, 1, 1)}));
    EXPECT_EQ(log.SearchFrame(2024, 12, 1, 1), FrameOf(0x40, {124, 12, 1, 1, 16}));
    ASSERT_EQ(log.Rows().size(), 4u);
    EXPECT_EQ(log.Rows()[0].time, "01/01/2025-01:00:00");  // newest first by the time itself
    EXPECT_EQ(log.Rows()[1].event, "Motion - Ch 3");
    EXPECT_TRUE(log.Rows()[2].blank);
    EXPECT_TRUE(log.Rows()[3].blank);
    EXPECT_EQ(CLogViewModel::PlaybackTime(log.Rows()[1]), "20241231230000");
    EXPECT_EQ(CLogViewModel::PlaybackTime(log.Rows()[2]), "");
    // The exact lower-case test never matches the table's own texts.
    EXPECT_EQ(CLogViewModel::IsMotionEntry(log.Rows()[1]), 0);
    LogRow lower;
    lower.event = "motion 3";
    EXPECT_EQ(CLogViewModel::IsMotionEntry(lower), 1);

    // Next finds no more records and stays; Previous loads page -1; Next then
    // returns to page 0 without a request.
    owner.sent.clear();
    log.Next();
    EXPECT_EQ(log.CurrentPage(), 0);
    EXPECT_EQ(owner.sent, (std::vector<std::string>{"Get:42"}));
    log.Previous();
    EXPECT_EQ(log.CurrentPage(), -1);
    EXPECT_EQ(log.LoadedPages(), (std::vector<int>{-1, 0}));
    EXPECT_EQ(log.Rows().size(), 5u);
    owner.sent.clear();
    log.Next();
    EXPECT_EQ(log.CurrentPage(), 0);
    EXPECT_TRUE(owner.sent.empty());
}

TEST(LogView, ACountBeyondTheRecordsPresentTakesOnlyThoseAndSummaryEntriesAreBounded) {
    CTableOwner owner;
    std::string page = Reply(0x41, 200, {{124, 3, 1, 0, 0, 0, 1, 0}});
    owner.gets["41"] = page;
    CLogViewModel log(owner, 0, 0, 0);
    log.Search(2024, 3, 1, 1);
    EXPECT_EQ(log.Rows().size(), 1u);
    // 255 announced entries, one present; disk ids beyond any table are kept as given.
    owner.gets["440044"] = FrameOf(0x44, {255, 200, 5, 0, 0, 0});
    std::vector<CLogViewModel::SummaryEntry> summary;
    ASSERT_TRUE(log.GetLogSummary(summary));
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].disk, 200);
    EXPECT_EQ(summary[0].records, 5u);
    owner.gets.erase("440044");
    EXPECT_FALSE(log.GetLogSummary(summary));
}

TEST(LogView, LogSaveOfTheSimulatorsLogIsByteExact) {
    CSimServer sim;
    SimUnitConfig cfg;
    CSimUnit& unit = sim.AddUnit(cfg);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CFakeUnitTree tree;
    tree.units[{0, 0}] = {"Lobby", unit.Host(), unit.Port(), "admin", "1234", 1610, 1};
    CSetupHttpTransport http;
    CSetupTransaction tx(tree, http);
    CSimSetupStore& store = unit.State<CSimSetupStore>();
    store.EnsureLoaded(unit);
    auto log = store.EventLog();
    // Disk 0: 65 records, one of month 13 (still saved) and one of 1999 (not).
    log[0][10][1] = 13;
    log[0][11][0] = 99;
    store.SetEventLog(log);

    const auto dir = std::filesystem::temp_directory_path() / ("qdvr-logsave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CLogViewModel model(tx, 0, 0, 0);
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    CLogViewModel::SaveHooks hooks;
    hooks.path = [&](int p) { return (dir / ("Lobby_" + std::to_string(p) + ".log")).string(); };
    hooks.progress = [&](uint32_t d, uint32_t t) { progress.emplace_back(d, t); };
    store.ClearTranscript();
    ASSERT_EQ(model.SaveLog(hooks), CLogViewModel::SaveResult::Done);
    std::vector<std::string> sets;
    for (const auto& f : store.Transcript())
        if (f.strKind == "Set") sets.push_back(f.strData);
    EXPECT_EQ(sets, (std::vector<std::string>{CLogViewModel::BlockFrame(0, 0), CLogViewModel::BlockFrame(0, 1),
                                              CLogViewModel::BlockFrame(0, 2), CLogViewModel::BlockFrame(1, 0)}));
    EXPECT_EQ(progress, (std::vector<std::pair<uint32_t, uint32_t>>{{30, 65}, {60, 65}, {65, 65}, {20, 20}}));
    std::string expected;
    for (const auto& r : log[0]) {
        const EventLogRecord rec{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
        if (rec.HasSaveYear()) expected += TimeText(rec, 0) + "  -   " + EventText(rec) + " \r\n";
    }
    const std::string saved = Slurp((dir / "Lobby_1.log").string());
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 64);
    EXPECT_NE(saved.find("2024/13/"), std::string::npos);
    const std::string second = Slurp((dir / "Lobby_2.log").string());
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 20);

    // A block the unit does not answer ends the save with what was written.
    store.SetFault(0x45, SimSetupFault::NoOk);
    EXPECT_EQ(model.SaveLog(hooks), CLogViewModel::SaveResult::BlockFailed);
    EXPECT_EQ(Slurp((dir / "Lobby_1.log").string()), "");
    std::filesystem::remove_all(dir);
}
