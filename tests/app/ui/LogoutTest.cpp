// The log-out with the real objects joined to the main window: event channels
// on simulated units, live stream slots with their render thread, and a
// running playback engine. Each is closed by its own step, in the log-out's
// order, and the window asks for a log-in again.
#include <gtest/gtest.h>

#include <chrono>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/EventWatchLink.h"
#include "uikit/MessageBox.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/DataFiles.h"
#include "platform/ProcessGlobals.h"
#include "platform/Settings.h"
#include "tests/app/ui/SimWindowLinks.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/TestApplication.h"
#include "tests/dvr/SimUnits.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/recgen/RecGen.h"
#include "video/WaveletEncoder.h"

using namespace std::chrono_literals;

namespace {
// The link's steps, each noted with what is still open right after it ran.
class CLogoutProbe : public IAccountHooks {
public:
    // One row per noted step. The four flags are read after the step has returned, so a row shows
    // what the step left behind, not what it found.
    struct Seen {
        std::string step;
        bool bChannels, bSlots, bRender, bEngine;
    };
    // Only references are held, so the link, the window and the event link must outlive the probe.
    // In the test all three are declared before it.
    CLogoutProbe(IAccountHooks& link, CMyPellamDlg& dlg, CEventWatchLink& events)
        : m_Link(link), m_Dlg(dlg), m_Events(events) {}

    // Calls passed straight on, here and below, leave no row, so the test says nothing about when
    // or whether they come.
    void ShowMessage(int id, const std::vector<std::string>& args) override { m_Link.ShowMessage(id, args); }
    void UpdateControlPanel(bool b) override { m_Link.UpdateControlPanel(b); }
    void GrayAdminCommands() override { m_Link.GrayAdminCommands(); }
    void RebuildLiveTree() override { m_Link.RebuildLiveTree(); }
    void RebuildPlaybackTree() override { m_Link.RebuildPlaybackTree(); }
    void RebuildMediaTree() override { m_Link.RebuildMediaTree(); }
    void ListBackupFolder() override { m_Link.ListBackupFolder(); }
    void StartupAutoConnect() override { m_Link.StartupAutoConnect(); }
    void RewatchUnits() override { m_Link.RewatchUnits(); }
    std::string FullPath() override { return m_Link.FullPath(); }
    void CloseAllWatchSockets() override {
        Note("CloseAllWatchSockets", [&] { m_Link.CloseAllWatchSockets(); });
    }
    void StopView() override {
        Note("StopView", [&] { m_Link.StopView(); });
    }
    void CloseLocalFile() override {
        Note("CloseLocalFile", [&] { m_Link.CloseLocalFile(); });
    }
    void CloseAllLiveStreams() override {
        Note("CloseAllLiveStreams", [&] { m_Link.CloseAllLiveStreams(); });
    }
    // The answer has to be the real link's, since the caller asks in order to act on it; a fixed
    // value could hide the job set up in the test.
    bool IsJobRunning() override { return m_Link.IsJobRunning(); }
    void CancelReaderJob() override {
        Note("CancelReaderJob", [&] { m_Link.CancelReaderJob(); });
    }
    void DeleteReader() override {
        Note("DeleteReader", [&] { m_Link.DeleteReader(); });
    }
    void ClearPlayFile() override { m_Link.ClearPlayFile(); }
    void FreeHddIndex() override { m_Link.FreeHddIndex(); }
    void ReleaseDvrDisks() override { m_Link.ReleaseDvrDisks(); }
    void PostStartupLogin() override {
        Note("PostStartupLogin", [&] { m_Link.PostStartupLogin(); });
    }

    std::vector<Seen> m_Seen;

private:
    // Runs the real step first and samples afterwards. The reader is fetched anew each time
    // because a step may delete it: a pointer taken before the run could dangle after
    // DeleteReader, while a null one simply reads as no engine.
    template <class F>
    void Note(const char* step, F run) {
        run();
        const MultiReader* engine = m_Dlg.Playback().Reader();
        const CEventChannels& ch = m_Events.Watch().Channels();
        // The values follow the member order of Seen. Channels count as open while either of the
        // two units still has one, so the flag drops only when both are closed.
        m_Seen.push_back({step, ch.HasOpenChannel(0, 0) || ch.HasOpenChannel(0, 1), m_Dlg.Live().OpenSlotCount() > 0,
                          m_Dlg.Live().IsCodecThreadRunning(), engine && engine->IsWorkerRunning()});
    }
    IAccountHooks& m_Link;
    CMyPellamDlg& m_Dlg;
    CEventWatchLink& m_Events;
};

// Counts the live requests a unit has logged so far, by exact path. A later count equal to an
// earlier one means that no new request came in between.
size_t LiveRequests(const CSimUnit& u) {
    return u.CountLog([](const SimLogEntry& e) { return e.strPath == "/cgi-bin/live-cgi"; });
}
}  // namespace

TEST(Logout, ClosesEventChannelsThenStreamSlotsThenTheEngine) {
    const std::string root = TestXdgRoot("qdvr-app-logout-");
    App();
    SetMinimalPasswordHashCost();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });

    CSimServer sim;
    AddNamedUnits(sim, 2);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;

    const std::string data = JoinPath(root, "data-logout");
    MakeDirectories(data);
    CSettingsStore settings(JoinPath(root, "logout.ini"));
    // Filled in by WriteSimBook and needed again by the log-in callback below.
    std::string adminPw;
    // The administrator's book: one site of two watched units.
    ASSERT_NO_FATAL_FAILURE(WriteSimBook(data, settings, sim, 2, adminPw));
    // A recording the engine plays round and round while the log-out comes.
    CBlockFileBuilder builder(1610);
    // One record for each of channels 0 to 3, every one a picture of 720 x 243 pixels in a single
    // colour.
    for (int ch = 0; ch < 4; ++ch) {
        std::vector<uint32_t> rgb(720 * 243, 0x00406080u);
        GenRecord r;
        r.nChannel = uint8_t(ch);
        r.video = CWaveletEncoder::EncodeRgb(rgb.data(), false, 64);
        ASSERT_TRUE(builder.Add(r));
    }
    const std::vector<uint8_t> file = builder.Finish();
    const std::string path = JoinPath(root, "loop.602");
    ASSERT_TRUE(WriteFileAtomic(path, file));

    // Declared outside the inner block, so the book and the links are still there when the window
    // is destroyed at the block's end.
    CSimWindowLinks links(data, settings);
    CAddressBook& book = links.book;
    CAddressBookLink& accounts = links.accounts;
    CEventWatchLink& events = links.events;
    {
        CMyPellamDlg dlg(links.app, links.hooks);
        links.Attach(dlg);
        int logins = 0;
        dlg.SetLoginDialog([&](CMyPellamDlg&) {
            // The first log-in as the Login dialog's OK does it; the one asked
            // for after the log-out is cancelled.
            if (++logins > 1) {
                book.CancelLogin();
                return false;
            }
            return book.Login(book.m_strAdminName, adminPw) == 1;
        });
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.show();
        // The startup log-in is not finished when show returns; the wait lets events run until the
        // callback has been through once.
        ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
        ASSERT_TRUE(book.IsLoggedIn());
        // Checked at the simulated units too, so the channels are known to be open at both ends
        // before the log-out.
        for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(sim.Unit(i).State<CSimEventState>().WaitForOpenChannels(1, 10s));

        // Both units live, as a live connect leaves them.
        dlg.m_nViewMode = VIEW_LIVE;
        dlg.m_bConnected = true;
        for (int i = 0; i < 2; ++i) dlg.Live().SetLiveUnit(i, LiveUnitView{true, 0xFFFF, 1610}, 0);
        dlg.Live().SetLiveUnitCount(2);
        dlg.VideoScreen().SetDivision(36, 1);
        dlg.VideoScreen().InitScreen(0, 0);
        // This is the thread behind the "render" word in the rows.
        ASSERT_EQ(dlg.Live().StartCodecThread(), 1);
        for (int i = 0; i < 2; ++i) {
            DownloaderUnit du;
            du.m_strName = "Unit" + std::to_string(i);
            du.m_strHost = "127.0.0.1";
            du.m_nPort = sim.Unit(static_cast<size_t>(i)).Port();
            ASSERT_NE(dlg.Live().OpenLiveSlot(0, i, du), nullptr);
        }
        // An open slot alone does not show that its stream has started. Waiting for a request at
        // both units makes sure the log-out meets streams at work.
        ASSERT_TRUE(WaitUntil([&] { return LiveRequests(sim.Unit(0)) > 0 && LiveRequests(sim.Unit(1)) > 0; }))
            << LiveRequests(sim.Unit(0)) << " " << LiveRequests(sim.Unit(1));

        // And an engine at work, counted as a job.
        dlg.Playback().SetReader(
            std::make_unique<MultiReader>(path, &dlg.Playback(), false, 1610, int64_t(file.size())));
        dlg.m_nPlayState = PLAY_FORWARD;
        // The file holds just four records. Without the repeat the worker could run out of them
        // and end by itself, and a row without "engine" would no longer prove that a step stopped
        // it.
        dlg.m_bAutoRepeat = true;
        dlg.SetJobRunning(true);
        ASSERT_TRUE(dlg.Playback().Reader()->StartFile1610Playback(-1));
        ASSERT_TRUE(dlg.Playback().Reader()->IsWorkerRunning());

        // Both channels must be open here, or their absence from the first row would prove
        // nothing.
        ASSERT_TRUE(events.Watch().Channels().HasOpenChannel(0, 0));
        ASSERT_TRUE(events.Watch().Channels().HasOpenChannel(0, 1));
        CLogoutProbe probe(accounts, dlg, events);
        // The probe stands in only for the log-out. The real link is put back straight after, so
        // the book keeps no pointer to the probe once the block ends.
        book.SetHooks(&probe);
        accounts.OnLogIn();  // somebody is logged in: the log-out
        book.SetHooks(&accounts);

        using S = CLogoutProbe::Seen;
        // Turns a row into its step name plus a word for whatever is still open: only bEngine set
        // after CloseAllLiveStreams gives "CloseAllLiveStreams engine".
        auto row = [](const S& s) {
            return s.step + (s.bChannels ? " channels" : "") + (s.bSlots ? " slots" : "") +
                   (s.bRender ? " render" : "") + (s.bEngine ? " engine" : "");
        };
        std::vector<std::string> rows;
        for (const S& s : probe.m_Seen) rows.push_back(row(s));
        // Comparing the whole list also catches a noted step that is missing, repeated or out of
        // order. Channels are gone from the first row on, slots and render from the fourth, the
        // engine from the fifth, so DeleteReader finds a worker that has already stopped.
        EXPECT_EQ(rows, (std::vector<std::string>{
                            "CloseAllWatchSockets slots render engine",
                            "StopView slots render engine",  // live view is left alone
                            "CloseLocalFile slots render engine",
                            "CloseAllLiveStreams engine",
                            "CancelReaderJob",
                            "DeleteReader",
                            "PostStartupLogin",
                        }));
        EXPECT_EQ(dlg.Playback().Reader(), nullptr);
        EXPECT_EQ(dlg.GetViewMode(), VIEW_NONE);
        EXPECT_FALSE(dlg.IsConnected());
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_FALSE(book.IsLoggedIn());
        // A unit may notice the closed connection later than the window does, hence a wait instead
        // of a plain count.
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(sim.Unit(i).State<CSimEventState>().WaitForOpenChannels(0, 10s));
        // The units are asked for nothing more once their slots are closed.
        const size_t after0 = LiveRequests(sim.Unit(0));
        // The second prompt is the one the callback cancels, so nobody is logged in and the menu
        // must offer the log-in again.
        ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 2; }));
        EXPECT_EQ(LiveRequests(sim.Unit(0)), after0);
        ASSERT_NE(dlg.FindMenuCommand(ID_LOG_IN), nullptr);
        EXPECT_EQ(dlg.FindMenuCommand(ID_LOG_IN)->text(), "&Log In");
        EXPECT_TRUE(boxes.empty());
        dlg.close();
    }
}
