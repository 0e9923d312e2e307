// The transport buttons and sliders: every local play state against every
// command, the remote directions, and the Media-selection open.
#include <gtest/gtest.h>

#include "tests/recorded/OpenFakes.h"

namespace {
// Presses the transport buttons, moves the sliders and drops files against fakes, then checks the
// play state, the view mode and the recorded open requests. The fixture writes a real recording
// and makes it the Media selection, so a command that opens the selection leaves an entry in
// requests. Run maps a command to its button handler, and Engine installs a reader that is not
// started. The left page in view.m_nTab decides what a button acts on: 0 is Live, 1 is Playback
// and 2 is Media.
const char* Name(TransportCommand c) {
    switch (c) {
        case TransportCommand::PlayForward:
            return "forward";
        case TransportCommand::PlayReverse:
            return "reverse";
        case TransportCommand::Pause:
            return "pause";
        case TransportCommand::Stop:
            return "stop";
    }
    return "";
}

struct TransportFixture : OpenFixture {
    std::string rec;
    TransportFixture() {
        // Two blocks long, which Engine and the seek test rely on.
        rec = Write("rec.602", MakeBlockFile(1610, 2, 3));
        media.m_Sel.strRoot = dir.Path();
        media.m_Sel.item = 9;
        media.m_Sel.strText = "rec.602";
        media.m_Sel.bHasParent = true;
        // The folder and the item's text together give the path of rec, so opening this selection
        // must request exactly that file.
        media.m_Sel.strParent = dir.Path();
        view.m_nTab = 2;
    }
    void Run(TransportCommand c) {
        switch (c) {
            case TransportCommand::PlayForward:
                transport.OnPlayForward();
                break;
            case TransportCommand::PlayReverse:
                transport.OnPlayReverse();
                break;
            case TransportCommand::Pause:
                transport.OnPause();
                break;
            case TransportCommand::Stop:
                transport.OnStop();
                break;
        }
    }
    // An engine that is not started: the commands' calls on it are seen in its state.
    MultiReader& Engine() {
        // The host owns the reader, and the returned reference is good only until the next call
        // replaces it. The size passed in has to match the two blocks written by the constructor.
        host.SetReader(std::make_unique<MultiReader>(rec, &host, false, 1610, int64_t(2 * BLOCK_SIZE)));
        return *host.Reader();
    }
};
}  // namespace

// Five states times four commands, run once for each of the two local views. Play from stopped or
// smart search has to open the selection again, while play from forward, reverse or paused only
// changes the direction.
TEST_F(TransportFixture, LocalTableEveryStateAndCommand) {
    // Expected play state after the command; "reopen" rows open the Media selection.
    struct Row {
        PlayState from;
        TransportCommand cmd;
        PlayState to;
        bool reopen;
        ViewMode mode;
    };
    const auto F = TransportCommand::PlayForward, R = TransportCommand::PlayReverse, P = TransportCommand::Pause,
               S = TransportCommand::Stop;
    const Row rows[] = {
        {PLAY_FORWARD, F, PLAY_FORWARD, false, VIEW_LOCAL_FILE},
        {PLAY_FORWARD, R, PLAY_REVERSE, false, VIEW_LOCAL_FILE},
        {PLAY_FORWARD, P, PLAY_PAUSED, false, VIEW_LOCAL_FILE},
        {PLAY_FORWARD, S, PLAY_STOPPED, false, VIEW_NONE},
        {PLAY_STOPPED, F, PLAY_FORWARD, true, VIEW_LOCAL_FILE},
        {PLAY_STOPPED, R, PLAY_REVERSE, true, VIEW_LOCAL_FILE},
        {PLAY_STOPPED, P, PLAY_STOPPED, false, VIEW_LOCAL_FILE},
        {PLAY_STOPPED, S, PLAY_STOPPED, false, VIEW_NONE},
        {PLAY_PAUSED, F, PLAY_FORWARD, false, VIEW_LOCAL_FILE},
        {PLAY_PAUSED, R, PLAY_REVERSE, false, VIEW_LOCAL_FILE},
        {PLAY_PAUSED, P, PLAY_PAUSED, false, VIEW_LOCAL_FILE},
        {PLAY_PAUSED, S, PLAY_STOPPED, false, VIEW_NONE},
        {PLAY_REVERSE, F, PLAY_FORWARD, false, VIEW_LOCAL_FILE},
        {PLAY_REVERSE, R, PLAY_REVERSE, false, VIEW_LOCAL_FILE},
        {PLAY_REVERSE, P, PLAY_PAUSED, false, VIEW_LOCAL_FILE},
        {PLAY_REVERSE, S, PLAY_STOPPED, false, VIEW_NONE},
        {PLAY_SMART_SEARCH, F, PLAY_FORWARD, true, VIEW_LOCAL_FILE},
        {PLAY_SMART_SEARCH, R, PLAY_REVERSE, true, VIEW_LOCAL_FILE},
        {PLAY_SMART_SEARCH, P, PLAY_SMART_SEARCH, false, VIEW_LOCAL_FILE},
        {PLAY_SMART_SEARCH, S, PLAY_STOPPED, false, VIEW_NONE},
    };
    for (ViewMode local : {VIEW_LOCAL_FILE, VIEW_RAW_DISK}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string("view ") + std::to_string(local) + " from " + std::to_string(r.from) + " " +
                         Name(r.cmd));
            // The requests pile up across rows, so they are cleared for the count below to belong
            // to this row alone.
            requests.clear();
            Engine();
            state.SetViewMode(local);
            state.SetPlayState(r.from);
            // Hidden first, so that finding it shown after a play command is the work of that
            // command.
            view.m_bSlider = false;
            Run(r.cmd);
            EXPECT_EQ(state.GetPlayState(), r.to);
            EXPECT_EQ(requests.size(), r.reopen ? 1u : 0u);
            // VIEW_LOCAL_FILE in a row without reopen stands for the view the row started in. From
            // raw disk, paused to forward stays in raw disk, but stopped to forward ends in the
            // local file view, because the selection opened is a file.
            const ViewMode mode = r.mode == VIEW_LOCAL_FILE && !r.reopen ? local : r.mode;
            EXPECT_EQ(state.GetViewMode(), mode);
            const bool play = r.cmd == F || r.cmd == R;
            if (play) {
                EXPECT_TRUE(view.m_bSlider);
            }
            if (r.cmd == S) {
                EXPECT_FALSE(view.m_bSlider);
            }
        }
    }
    // The same buttons with another left page do nothing to a local recording.
    view.m_nTab = 0;
    state.SetViewMode(VIEW_LOCAL_FILE);
    state.SetPlayState(PLAY_PAUSED);
    transport.OnPlayForward();
    EXPECT_EQ(state.GetPlayState(), PLAY_PAUSED);
    transport.OnPause();
    EXPECT_EQ(state.GetPlayState(), PLAY_PAUSED);
}

TEST_F(TransportFixture, ReverseInOneCellClearsThePausedSlotAndPauseFramesAreas) {
    for (int division : {1, 4}) {
        SCOPED_TRACE(division);
        MultiReader& engine = Engine();
        // Slot 2 is marked as paused beforehand. With one cell on screen, going into reverse
        // resets it to -1; with four cells it stays 2.
        engine.SetPauseIdc(2);
        view.m_nDivision = division;
        state.SetViewMode(VIEW_LOCAL_FILE);
        state.SetPlayState(PLAY_FORWARD);
        transport.OnPlayReverse();
        EXPECT_EQ(state.GetPlayState(), PLAY_REVERSE);
        EXPECT_EQ(engine.GetPauseIdc(), division == 1 ? -1 : 2);
    }
    // Pause on a stopped recording frames the areas and leaves it stopped; twice does not resume.
    state.SetPlayState(PLAY_STOPPED);
    transport.OnPause();
    EXPECT_EQ(view.m_nAreaDraws, 1);
    state.SetPlayState(PLAY_FORWARD);
    transport.OnPause();
    transport.OnPause();
    EXPECT_EQ(state.GetPlayState(), PLAY_PAUSED);
    // The two presses add a single framing between them, which takes the total from 1 to 2.
    EXPECT_EQ(view.m_nAreaDraws, 2);
}

TEST_F(TransportFixture, RemoteDirectionsAndOneDisconnect) {
    view.m_nTab = 0;
    struct Case {
        TransportCommand cmd;
        RemotePlayState remote;
    } cases[] = {{TransportCommand::PlayForward, REMOTE_PLAY_FORWARD},
                 {TransportCommand::PlayReverse, REMOTE_PLAY_REVERSE},
                 {TransportCommand::Pause, REMOTE_PLAY_PAUSED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.cmd));
        state.SetViewMode(VIEW_REMOTE_PLAYBACK);
        // Each command starts from stopped, so the expected state can only come from the command
        // itself.
        state.m_nRemotePlayState = REMOTE_PLAY_STOPPED;
        Run(c.cmd);
        EXPECT_EQ(state.m_nRemotePlayState.load(), c.remote);
        EXPECT_EQ(state.GetViewMode(), VIEW_REMOTE_PLAYBACK);
    }
    EXPECT_TRUE(view.m_Calls.empty());

    // The Playback page connects its unit when no stream is open; connected, only the direction changes.
    view.m_nTab = 1;
    transport.OnPlayReverse();
    EXPECT_EQ(view.m_Calls, std::vector<std::string>{"connect-playback"});
    // Set by hand, because the fake view only records the call and makes no connection. With a
    // stream open, the next button must not ask for another one.
    state.m_bConnected = true;
    transport.OnPlayForward();
    EXPECT_EQ(view.m_Calls.size(), 1u);
    EXPECT_EQ(state.m_nRemotePlayState.load(), REMOTE_PLAY_FORWARD);

    transport.OnStop();
    transport.OnStop();
    // The second Stop finds nothing left to end, so the session is closed just once.
    EXPECT_EQ(std::count(view.m_Calls.begin(), view.m_Calls.end(), "stop-remote"), 1);
    EXPECT_EQ(state.m_nRemotePlayState.load(), REMOTE_PLAY_STOPPED);
    EXPECT_EQ(state.GetViewMode(), VIEW_NONE);

    // With the Media page active the selection opens and closes the remote session.
    view.m_nTab = 2;
    state.SetViewMode(VIEW_REMOTE_PLAYBACK);
    state.m_nRemotePlayState = REMOTE_PLAY_PAUSED;
    // The paused remote session gives way to the selected file, which opens in reverse because
    // that was the button pressed.
    transport.OnPlayReverse();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(state.GetViewMode(), VIEW_LOCAL_FILE);
    EXPECT_EQ(state.GetPlayState(), PLAY_REVERSE);
}

TEST_F(TransportFixture, NothingOpenOpensTheMediaSelection) {
    // The Live page: nothing.
    view.m_nTab = 0;
    // With nothing open, only the Media page has a selection to fall back on, so the same press
    // gives no request here and one below.
    transport.OnPlayForward();
    EXPECT_TRUE(requests.empty());

    view.m_nTab = 2;
    transport.OnPlayForward();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strPath, rec);
    EXPECT_EQ(media.m_OpenItem, 9);
    EXPECT_TRUE(view.m_bSlider);

    struct Case {
        const char* name;
        MediaSelection sel;
        int perm;
        int message;
        bool opens;
        std::string path;
    };
    const std::string root = dir.Path();
    std::vector<Case> cases = {
        {"the root itself", {root, 1, root, false, "", {}}, 2, 0, false, ""},
        {"nothing selected", {root, 0, "", false, "", {}}, 2, 0, false, ""},
        {"no permission", {root, 9, "rec.602", true, root, {}}, 1, IDS_NO_FILE_PLAY_PERMISSION, false, ""},
        {"folder opened elsewhere", {root, 4, "rec.602", true, root + "/", {}}, 2, 0, true, root + "/rec.602"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        view.m_Messages.clear();
        // An earlier row may have opened a file, so each row goes back to nothing open. Otherwise
        // the button would act on that recording.
        state.SetViewMode(VIEW_NONE);
        media.m_Sel = c.sel;
        permission = c.perm;
        transport.OnPlayForward();
        EXPECT_EQ(requests.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(requests[0].strPath, c.path);
        }
        EXPECT_EQ(view.m_Messages, c.message ? std::vector<int>{c.message} : std::vector<int>{});
        EXPECT_TRUE(c.opens || state.GetPlayState() == PLAY_STOPPED || c.message) << state.GetPlayState();
    }
}

TEST_F(TransportFixture, DiskLogSelectionGoesToTheDiskPlayer) {
    std::vector<std::tuple<int, int, PlayState>> played;
    // The first hook turns a disk name into its number, with -1 for an unknown name. The second
    // records what would be played instead of playing it.
    transport.SetDiskLogHooks([](const std::string& name) { return name == "hdb" ? 3 : -1; },
                              [&](int disk, int log, PlayState s) { played.emplace_back(disk, log, s); });
    // The log number is the position of the selected text in the list, counted from 0. "Log 2" is
    // there twice, at 1 and 2, and the first one wins.
    media.m_Sel = {"", 5, "Log 2", true, "hdb", {"Log 1", "Log 2", "Log 2"}};
    transport.OnPlayReverse();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], std::make_tuple(3, 1, PLAY_REVERSE));
    EXPECT_EQ(transport.CurrentDiskLog(), 1);

    // A text missing from the list has no log number, so nothing is played and the state stays
    // stopped.
    media.m_Sel = {"", 5, "Log 9", true, "nobody", {"Log 1"}};
    transport.OnPlayForward();
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(state.GetPlayState(), PLAY_STOPPED);
    media.m_Sel = {"", 5, "Log 1", true, "nobody", {"Log 1"}};
    transport.OnPlayForward();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(std::get<0>(played[1]), 0) << "an unknown disk name plays disk 0";
    // Logs go through the hook alone and must not leave a request to open a file.
    EXPECT_TRUE(requests.empty());
}

TEST_F(TransportFixture, SlidersSeekTheEngineAndSetTheSpeed) {
    MultiReader& engine = Engine();
    state.SetViewMode(VIEW_LOCAL_FILE);
    EXPECT_EQ(transport.OnSliderMessage(CTransportControl::kPositionSliderId, 50), 0);
    EXPECT_TRUE(engine.IsSeekPending());
    EXPECT_EQ(engine.GetSeekPercent(), 50);
    // Half of a file of two blocks is one block, so the seek lands on a block boundary.
    EXPECT_EQ(engine.GetSeekOffset(), int64_t(BLOCK_SIZE));
    transport.OnSliderMessage(CTransportControl::kSpeedSliderId, -3);
    EXPECT_EQ(state.m_nRemoteSpeed.load(), -3);
    transport.OnSliderMessage(CTransportControl::kSpeedSliderId, 9);
    // 9 is cut to the upper limit of 5, while -3 was taken as given. An unknown slider id changes
    // nothing.
    EXPECT_EQ(state.m_nRemoteSpeed.load(), 5);
    transport.OnSliderMessage(1000, 7);
    EXPECT_EQ(state.m_nRemoteSpeed.load(), 5);
}

TEST_F(TransportFixture, DropOpensForwardOrStopsWithItsMessage) {
    EXPECT_TRUE(transport.DropRecordingFile(rec, 2));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(state.GetPlayState(), PLAY_FORWARD);
    // The item number passed with the drop is marked as the open one, not the 9 of the current
    // selection.
    EXPECT_EQ(media.m_OpenItem, 2);
    // The first drop left a recording open, so this one also shows that a missing file ends that
    // view and gives a message.
    EXPECT_FALSE(transport.DropRecordingFile(dir.File("gone.602"), 2));
    EXPECT_EQ(view.m_Messages, std::vector<int>{IDS_FILE_NOT_FOUND_RELOAD});
    EXPECT_EQ(state.GetViewMode(), VIEW_NONE);
    permission = 0;
    EXPECT_FALSE(transport.DropRecordingFile(rec, 2));
    EXPECT_EQ(view.m_Messages.back(), IDS_NO_FILE_PLAY_PERMISSION);
    // Still the one request from the first drop: neither refused drop got as far as opening a
    // file.
    EXPECT_EQ(requests.size(), 1u);
}
