/*
 * Runs the main window's shut-down against a recorder in place of the real subsystems and compares
 * the order of the calls with fixed lists. OnDestroy does the window's part and AfterModalLoop the
 * rest, catching up on the window's part if it was left out. The login decides which files are
 * saved at the end. The stop flag g_bThreadDestroy belongs to the whole process, so each test that
 * runs the steps has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainShutdown.h"
#include "platform/ProcessGlobals.h"
#include "tests/common/FakeSession.h"
#include "tests/common/ScopedReset.h"

namespace {
// Every subsystem the shut-down touches, recording what it is asked to do.
struct CRecorder : IRenderThreadControl,
                   IStreamSlots,
                   IRecordedServices,
                   IEventServices,
                   IAccountServices,
                   CFakeSession {
    // One log for all interfaces, so the order between subsystems is checked as well as the order
    // within one.
    std::vector<std::string> log;
    bool bRenderRunning = true;
    bool bFlagSeenByEventThreads = false;
    // Calls that the shut-down is not expected to make are logged too, so a stray one breaks the
    // exact comparison.
    void CloseAllLiveStreams() override { log.push_back("CloseAllLiveStreams"); }
    void StopView() override { log.push_back("StopView"); }
    void StopLocalPlayback() override { log.push_back("StopLocalPlayback"); }
    void CloseLocalFile() override { log.push_back("CloseLocalFile"); }
    void CancelReaderJob() override { log.push_back("CancelReaderJob"); }

    bool IsCodecThreadRunning() const override { return bRenderRunning; }
    void KillCodecThread() override { log.push_back("KillCodecThread"); }
    void StopAllStreamClients() override { log.push_back("StopAllStreamClients"); }
    void DeleteAllStreamClients() override { log.push_back("DeleteAllStreamClients"); }
    void BuildCrc32Table() override { log.push_back("BuildCrc32Table"); }
    void DeleteReader() override { log.push_back("DeleteReader"); }
    void ReleaseDvrDisks() override { log.push_back("ReleaseDvrDisks"); }
    void FreeHddIndex() override { log.push_back("FreeHddIndex"); }
    int UpdateMediaTab() override { return 0; }
    void CloseAllWatchSockets() override { log.push_back("CloseAllWatchSockets"); }
    void ExitEventThreads() override {
        // Setting the flag leaves no entry in the log. Sampling it at this moment is what proves
        // that it was set before the event threads were told to leave.
        bFlagSeenByEventThreads = g_bThreadDestroy.load();
        log.push_back("ExitEventThreads");
    }
    void DeleteWatchServer() override { log.push_back("DeleteWatchServer"); }
    void DeletePopup() override { log.push_back("DeletePopup"); }
    void StartupAutoConnect() override { log.push_back("StartupAutoConnect"); }
    void RewatchUnits() override { log.push_back("RewatchUnits"); }
    void AddressBookChanged() override { log.push_back("AddressBookChanged"); }
    ISessionState* Session() override { return this; }
    void LoadUserFile() override { log.push_back("LoadUserFile"); }
    bool SaveUserFile() override {
        log.push_back("SaveUserFile");
        return true;
    }
    bool SaveAddressFile() override {
        log.push_back("SaveAddressFile");
        return true;
    }
    bool SaveSessionFile(const std::string& user) override {
        log.push_back("SaveSessionFile:" + user);
        return false;  // a failed save must not stop the shut-down
    }

    // All hooks point back at this one recorder, which must therefore outlive the shut-down object
    // that receives them.
    CMainDialogHooks Hooks() {
        CMainDialogHooks h;
        h.pAccounts = this;
        h.pSession = this;
        h.pRenderThread = this;
        h.pStreams = this;
        h.pRecorded = this;
        h.pEvents = this;
        return h;
    }
};

std::vector<std::string> RunShutdown(CRecorder& rec, CMainDialogState& state) {
    // Without the reset the flag would still be true in the next case, and its check of the flag
    // would pass even if the shut-down had not set it.
    CScopedReset stopFlag([] { g_bThreadDestroy = false; });
    // The wait is logged and not slept, which keeps the test fast and fixes the place of the pause
    // among the other calls.
    CMainShutdown shutdown(state, rec.Hooks(), [&](int ms) { rec.log.push_back("Sleep:" + std::to_string(ms)); });
    shutdown.OnDestroy();
    shutdown.AfterModalLoop();
    shutdown.AfterModalLoop();  // runs once
    return rec.log;
}

// The part of the log that does not depend on the login, for a running render thread. The pause
// comes after the sockets are closed and before the event threads are ended.
const std::vector<std::string> kStops = {
    "CloseAllWatchSockets", "Sleep:1000",           "ExitEventThreads",
    "KillCodecThread",      "StopAllStreamClients", "DeleteAllStreamClients",
    "DeleteReader",         "ReleaseDvrDisks",      "FreeHddIndex",
    "DeleteWatchServer",    "DeletePopup",
};
}  // namespace

TEST(ShutdownOrder, ThreadsStopInOrderAndSavesFollowWhoIsLoggedIn) {
    struct Case {
        bool loggedIn, admin;
        const char* user;
        // Appended to the fixed stops. The user and address files need both login and admin flag,
        // the session file only a login: bob leaves just "SaveSessionFile:bob".
        std::vector<std::string> saves;
    } cases[] = {
        {false, false, "", {}},
        {false, true, "admin", {}},  // a stale admin flag alone saves nothing
        {true, false, "bob", {"SaveSessionFile:bob"}},
        {true, true, "admin", {"SaveUserFile", "SaveAddressFile", "SaveSessionFile:admin"}},
    };
    for (const Case& c : cases) {
        CRecorder rec;
        CMainDialogState state;
        rec.m_bLoggedIn = c.loggedIn;
        rec.m_bAdmin = c.admin;
        rec.m_strUser = c.user;
        // Starts as playing, so that PLAY_STOPPED at the end must be the work of the shut-down.
        state.m_nPlayState = PLAY_FORWARD;
        std::vector<std::string> expected = kStops;
        expected.insert(expected.end(), c.saves.begin(), c.saves.end());
        EXPECT_EQ(RunShutdown(rec, state), expected) << "logged in " << c.loggedIn << " admin " << c.admin;
        EXPECT_TRUE(rec.bFlagSeenByEventThreads);
        EXPECT_EQ(state.m_nPlayState.load(), PLAY_STOPPED);
    }
}

TEST(ShutdownOrder, RenderThreadNotRunningIsLeftAlone) {
    CRecorder rec;
    rec.bRenderRunning = false;
    CMainDialogState state;
    auto log = RunShutdown(rec, state);
    EXPECT_EQ(std::count(log.begin(), log.end(), "KillCodecThread"), 0);
    // The login is left as the recorder starts out, and DeletePopup as the last entry shows that
    // no save followed.
    EXPECT_EQ(log.back(), "DeletePopup");
}

TEST(ShutdownOrder, MissingSubsystemsAreSkipped) {
    CScopedReset stopFlag([] { g_bThreadDestroy = false; });
    CMainDialogState state;
    int sleeps = 0;
    // Empty hooks: every step must cope with a subsystem that is not there.
    CMainShutdown shutdown(state, CMainDialogHooks{}, [&](int) { ++sleeps; });
    shutdown.AfterModalLoop();  // also does the window's part when it was not done
    // OnDestroy was not called, so the single pause and the set flag show that AfterModalLoop did
    // the window's part itself, and did it once.
    EXPECT_EQ(sleeps, 1);
    EXPECT_TRUE(g_bThreadDestroy.load());
}

TEST(ShutdownOrder, StepTablesFollowTheSpecifiedOrder) {
    // The window's destruction, then what follows the modal loop: threads
    // first, the files last.
    CMainDialogState state;
    // The steps are only listed here, not run, so neither a sleep function nor a reset of the flag
    // is needed.
    CMainShutdown shutdown(state, CMainDialogHooks{});
    auto names = [](const std::vector<CMainShutdown::Step>& steps) {
        std::vector<std::string> out;
        for (const auto& s : steps) out.push_back(s.name);
        return out;
    };
    // The table names the flag as a step of its own, which the log of calls cannot show.
    EXPECT_EQ(names(shutdown.DestroySteps()),
              (std::vector<std::string>{"CloseAllWatchSockets", "SetThreadDestroy", "Wait1000", "ExitEventThreads"}));
    // SaveAdminFiles is one step here but two calls in the log, SaveUserFile and SaveAddressFile.
    EXPECT_EQ(names(shutdown.AfterModalLoopSteps()),
              (std::vector<std::string>{"KillCodecThread", "StopAllStreamClients", "DeleteAllStreamClients",
                                        "DeleteReader", "ReleaseDvrDisks", "FreeHddIndex", "DeleteWatchServer",
                                        "DeletePopup", "SaveAdminFiles", "SaveSessionFile"}));
}
