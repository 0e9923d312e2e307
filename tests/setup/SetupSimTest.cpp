// The setup transaction, the pages and the session against the simulator.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/setup/SetupFakes.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupDialogModel.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupReply.h"
#include "setup/SetupTransaction.h"
#include "setup/SystemInfoModel.h"
#include "setup/TelemetrySetupModel.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/dvrsim/SimSetupStore.h"

namespace {
using namespace std::chrono_literals;

// Runs one simulated unit and talks to it through the real HTTP transport and transaction. The
// tree entry for site 0, unit 0 points at that unit, and the unit's setup store keeps the blocks,
// the injected faults and a transcript of the frames it received.
struct SimFixture : ::testing::Test {
    CSimServer sim;
    // Points into sim, which owns the unit, so it is valid as long as the fixture is.
    CSimUnit* unit = nullptr;
    CFakeUnitTree tree;
    CSetupHttpTransport http;
    CSetupTransaction tx{tree, http};

    void SetUp() override {
        SimUnitConfig cfg;
        cfg.strName = "Lobby";
        cfg.nModel = 1610;
        cfg.strId = "admin";
        cfg.strPassword = "1234";
        unit = &sim.AddUnit(cfg);
        std::string err;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty tree.
        ASSERT_TRUE(sim.Start(err)) << err;
        // Filled after Start, from the host and port the running unit reports. The id and password
        // must match cfg, or the unit refuses the requests.
        tree.units[{0, 0}] = {"Lobby", unit->Host(), unit->Port(), "admin", "1234", 1610, 1};
    }
    CSimSetupStore& Store() { return unit->State<CSimSetupStore>(); }
    // Lists the received frames as kind:data, or the kind alone when there is no data, as in
    // "Get:70" and "Connect". Repeated attempts appear once each, so the list also shows retries.
    std::vector<std::string> Frames() {
        std::vector<std::string> out;
        for (const auto& f : Store().Transcript()) out.push_back(f.strKind + (f.strData.empty() ? "" : ":" + f.strData));
        return out;
    }
    std::string Get(const std::string& code) { return tx.SendCommand(0, 0, kSetupGetPath, code); }
};
}  // namespace

TEST_F(SimFixture, GetReturnsTheFrameAndSetReturnsOk) {
    std::string sys = Get("70");
    // Code 70, length 07, the seven characters 3211402 in hex, then the low byte of the sum over
    // all bytes before it: 0x1d4 gives d4.
    EXPECT_EQ(sys, "700733323131343032d4");
    EXPECT_TRUE(SetupReplyChecksumMatches(sys));

    EXPECT_EQ(tx.SendCommand(0, 0, kSetupSetPath, "72:02:08:03:7f"), "OK");  // colons stripped
    // The store keeps the two data bytes alone; code, length and checksum belong to the frame.
    EXPECT_EQ(Store().Block(0x72), (std::vector<uint8_t>{8, 3}));
    EXPECT_EQ(Frames().back(), "Set:720208037f");
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupConnectPath, ""), "OK");
    EXPECT_TRUE(Store().SessionOpen());
    EXPECT_EQ(Frames().back(), "Connect");
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupClosePath, ""), "OK");
    EXPECT_FALSE(Store().SessionOpen());

    // The longest block, the motion area of 16 channels, comes through whole.
    std::string area = Get("17");
    // Two head bytes, 16 channels of 33 bytes and the checksum make 531 bytes, or 1062 hex digits.
    EXPECT_EQ(area.size(), (2u + 16u * 33u + 1u) * 2u);
    EXPECT_TRUE(SetupReplyChecksumMatches(area));
    // Upper-case codes answer in upper case and still read alike.
    Store().SetBlock(0x90, {0x7A, 0x0C, 0x1F, 0x17, 0x3B, 0x3B, 0x00});
    // The sum is 0x1C9, so the last byte is C9.
    EXPECT_EQ(Get("90"), "90077A0C1F173B3B00C9");
}

TEST_F(SimFixture, FailuresGiveEmptyTextAfterExactlyTwoRequests) {
    struct Case {
        const char* what;
        SimSetupFault fault;
    } cases[] = {{"no OK", SimSetupFault::NoOk}, {"empty reply", SimSetupFault::EmptyReply}};
    for (const Case& c : cases) {
        // Each case expects exactly its own two requests, so those of the case before must go
        // first.
        Store().ClearTranscript();
        // Without a count the fault stays on, so the second attempt meets it as well.
        Store().SetFault(0x72, c.fault);
        EXPECT_EQ(Get("72"), "") << c.what;
        EXPECT_EQ(Frames(), std::vector<std::string>(2, "Get:72")) << c.what;
    }
    // One bad answer, then a good one.
    Store().SetFault(0x72, SimSetupFault::NoOk, 1);
    // The count of 1 uses the fault up on the first attempt; the retry gets the real block.
    EXPECT_FALSE(Get("72").empty());

    // Bad checksum: the transaction hands the frame on; pages that care test it.
    Store().SetFault(0x70, SimSetupFault::BadChecksum, 1);
    std::string bad = Get("70");
    ASSERT_FALSE(bad.empty());
    // The fault was set for one answer, so a retry would have brought back a good frame. Getting
    // the bad one shows that a wrong checksum does not cause a second attempt.
    EXPECT_FALSE(SetupReplyChecksumMatches(bad));
}

TEST_F(SimFixture, RefusedCredentialsGiveEmptyText) {
    tree.units[{0, 0}].password = "wrong";
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupConnectPath, ""), "");
    auto t = Store().Transcript();
    // A refused request is repeated like any other failure, and the store records both attempts
    // although it opens no session.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FALSE(t[0].bAuthorized);
    EXPECT_FALSE(Store().SessionOpen());
}

TEST_F(SimFixture, StalledUnitGivesEmptyTextWithinAboutFourSeconds) {
    Store().SetFault(0x70, SimSetupFault::Stall);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Get("70"), "");
    auto took = std::chrono::steady_clock::now() - start;
    // Two attempts make about 4 s; the lower bound leaves some slack for timers, and a single
    // attempt of 2 s would still miss it.
    EXPECT_GE(took, 3500ms);  // two attempts of 2 s each
    EXPECT_LT(took, 12s);
    EXPECT_EQ(unit->CountLog([](const SimLogEntry& e) { return e.strQuery == "Get:70"; }), 2u);
}

namespace {
// The sheet as it stands: the two real pages among stand-ins for the others.
struct SimDialog : IRemoteSetupDialog {
    std::vector<std::unique_ptr<CSetupPageModel>> pages;
    // sys and tel point into pages, which owns the models, so they must not be used once the
    // dialog is gone.
    CSystemInfoModel* sys = nullptr;
    CTelemetrySetupModel* tel = nullptr;
    int runs = 0;
    std::function<void(SimDialog&)> onRun;
    SimDialog(ISetupOwner& owner, const SetupUnitView& u) {
        // The two nullptr entries hold the places of the real models at 6 and 7; the loop branches
        // off there and never passes them to CCodePage.
        const char* codes[] = {"60", "12", "51", "64", "6C", "6E", nullptr, nullptr, "90", "93"};
        for (int i = 0; i < 10; ++i) {
            if (i == 6) {
                pages.push_back(std::make_unique<CSystemInfoModel>());
                sys = static_cast<CSystemInfoModel*>(pages.back().get());
            } else if (i == 7) {
                pages.push_back(std::make_unique<CTelemetrySetupModel>());
                tel = static_cast<CTelemetrySetupModel*>(pages.back().get());
            } else {
                pages.push_back(std::make_unique<CCodePage>(i, codes[i]));
            }
            // Site 0, unit 0 is the fixture's one tree entry, so the pages read from the simulated
            // unit through the session's owner.
            pages.back()->SetConnection(&owner, 0, 0, 15, u.modelCode, u.name);
        }
    }
    std::vector<CSetupPageModel*> Pages() override {
        std::vector<CSetupPageModel*> out;
        for (auto& p : pages) out.push_back(p.get());
        return out;
    }
    void RunModal() override {
        ++runs;
        if (onRun) onRun(*this);
    }
};
}  // namespace

TEST_F(SimFixture, SessionReadsThePagesInSheetOrderAndUpdatesTheSystemInformationPage) {
    CAdminSetupHost host;
    CNoChannelStills stills;
    CRecordingWaits waits;
    std::vector<std::string> order;
    // Pairs each wait with the last frame the unit had received by then, which proves that the
    // frame arrived before the wait began.
    waits.onWait = [&](int ms) { order.push_back(Frames().back() + " then wait " + std::to_string(ms)); };
    SimDialog* shown = nullptr;
    CRemoteSetupSession session(host, tree, tx, stills, [&](ISetupOwner& owner, int, int, int, const SetupUnitView& u) {
        auto d = std::make_unique<SimDialog>(owner, u);
        shown = d.get();
        d->onRun = [&](SimDialog& dlg) {
            // SetUp stores no blocks, so the values checked here are the simulator's own defaults,
            // read by the session before RunModal.
            EXPECT_EQ(dlg.sys->BiosVersion(), "2.04");
            EXPECT_EQ(dlg.sys->MainVersion(), "1.123");
            EXPECT_EQ(dlg.tel->m_strPortA, "PTZ Pelco-D");
            CSetupDialogModel model(owner, 0, 0, &waits);
            for (auto* p : dlg.Pages()) {
                p->SetWaits(&waits);
                model.AddPage(p);
            }
            // Removes the Connect and the page reads, so that the final comparison starts with the
            // update's own frames. Close still follows, because the session sends it after
            // RunModal returns.
            Store().ClearTranscript();
            // Position 6 is the system information page, as the pages were added in sheet order.
            EXPECT_TRUE(model.Update(6, [](int, const std::string&) { ADD_FAILURE(); }));
        };
        return d;
    });
    EXPECT_EQ(session.Run(0, 0), CRemoteSetupSession::Outcome::Shown);
    // Compared with null and not followed: the dialog was handed to the session and may be gone by
    // now.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"Set:960096 then wait 2000", "Set:980098 then wait 3000"}));
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Set:960096", "Set:980098", "Close"}));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SimFixture, SessionWithAnUnreadablePageClosesWithoutTheDialog) {
    CAdminSetupHost host;
    CNoChannelStills stills;
    int runs = 0;
    Store().SetFault(0x72, SimSetupFault::NoOk);
    CRemoteSetupSession session(host, tree, tx, stills, [&](ISetupOwner& owner, int, int, int, const SetupUnitView& u) {
        auto d = std::make_unique<SimDialog>(owner, u);
        d->onRun = [&](SimDialog&) { ++runs; };
        return d;
    });
    EXPECT_EQ(session.Run(0, 0), CRemoteSetupSession::Outcome::PageReadFailed);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(host.messages, std::vector<int>{41481});
    // Block 72 fails on both attempts, so 90 and 93 are not asked for, but the opened session is
    // still closed.
    EXPECT_EQ(Frames(), (std::vector<std::string>{"Connect", "Get:60", "Get:12", "Get:51", "Get:64", "Get:6C",
                                                  "Get:6E", "Get:70", "Get:72", "Get:72", "Close"}));
}

TEST_F(SimFixture, KeepAliveEvery30sOnAnInjectedClock) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    // The transaction serves as the owner directly. Polling needs neither pages nor a waits
    // object.
    CSetupDialogModel model(tx, 0, 0, nullptr, [&] { return now; });
    model.StartKeepAlive();
    for (int second = 1; second <= 95; ++second) {
        now += 1s;
        model.PollKeepAlive();
    }
    // Polled every second for 95 s, the schedule falls due at 30, 60 and 90 s.
    EXPECT_EQ(Frames(), std::vector<std::string>(3, "Set:800080"));
}

TEST(SimSetupConfig, BlocksAndFaultsFromTheConfigAndTheHeaderCap) {
    CSimServer sim;
    std::string err;
    ASSERT_TRUE(sim.LoadConfigText("[unit]\nname = Yard\nmodel = 910\nsetup.70 = 3130303934\n"
                                   "setup.fault.72 = nook\n",
                                   err))
        << err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CSimUnit& unit = sim.Unit(0);
    CFakeUnitTree tree;
    tree.units[{0, 0}] = {"Yard", unit.Host(), unit.Port(), "admin", "1234", 910, 1};
    CSetupHttpTransport http;
    CSetupTransaction tx(tree, http);
    // The configured bytes are the text 10094: code 70, length 05, five data bytes, and 73 from
    // the sum 0x173.
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupGetPath, "70"), "7005313030393473");
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupGetPath, "72"), "");
    // 9 channels of 16 motion rows.
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupGetPath, "17").size(), (3u + 9u * 33u) * 2u);

    // A header block beyond the cap is refused, not cut.
    unit.UpdateFaults([](SimFaults& f) {
        f.strMatch = "setup-cgi";
        f.nOversizedHeaders = static_cast<int>(kSetupReplyHeaderCap);
    });
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupGetPath, "70"), "");
    // One request from the good read above and two refused attempts, so an oversized header block
    // is retried too.
    EXPECT_EQ(unit.CountLog([](const SimLogEntry& e) { return e.strQuery == "Get:70"; }), 3u);
}

TEST(SimSetupConfig, UnitThatIsGoneGivesEmptyText) {
    CSimServer sim;
    CSimUnit& unit = sim.AddUnit(SimUnitConfig{});
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    // Read while the server runs. After Stop the tree entry names a port where the unit no longer
    // answers.
    const int port = unit.Port();
    sim.Stop();
    CFakeUnitTree tree;
    tree.units[{0, 0}] = {"Gone", "127.0.0.1", port, "admin", "1234", 1610, 1};
    CSetupHttpTransport http;
    CSetupTransaction tx(tree, http);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tx.SendCommand(0, 0, kSetupConnectPath, ""), "");
    // Leaves room for both attempts to fail, whether the connection is refused at once or has to
    // time out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
}
