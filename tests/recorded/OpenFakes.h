/*
 * Wires the opener and the transport to fakes, so that a test can run a command and then read its
 * effects from plain fields. Calls whose order matters go into one list, m_Calls, and the media
 * page writes to the same list through a pointer, so order can be checked across both fakes. Other
 * calls overwrite a field or raise a counter, so just the last value or the number remains.
 * Nothing here takes a lock, so a test has to use it from one thread.
 */
#pragma once
// The open and transport commands without a window: a view that records what
// the commands asked of the screen and the left pane, a Media page with a
// settable selection, and an engine factory that only notes the request.
#include <fstream>
#include <string>
#include <vector>

#include "app/MainDialogState.h"
#include "recorded/PlaybackHost.h"
#include "recorded/RecordingOpener.h"
#include "recorded/TransportControl.h"
#include "tests/recorded/PlaybackFakes.h"
#include "video/WaveletCodec.h"

// One object answers both interfaces, so the opener and the transport of the fixture share the
// same division, page and call list.
class CFakeRecordingView : public IRecordingView, public ITransportView {
public:
    void CloseAllLiveStreams() override { m_Calls.push_back("close-streams"); }
    int GetDivision() const override { return m_nDivision; }
    void SetDivision(int cells) override { m_nDivision = cells; }
    void InitPlaybackScreen(int channel) override { m_nPlaybackStart = channel; }
    void SetImageFormat(int model, bool pal) override {
        m_nFormatModel = model;
        m_bFormatPal = pal;
    }
    void RefreshScreen() override { ++m_nRefreshes; }
    void EnablePositionSlider(bool enable) override { m_bSlider = enable; }
    void SetStatusStopped() override { m_Calls.push_back("status-stopped"); }
    void ShowMessage(int id, MessageIcon) override {
        m_Messages.push_back(id);
        // The id goes into both lists: m_Messages for the ids alone, m_Calls for its place among
        // the other calls. ShowMessage(5) adds 5 and "message 5"; the icon is dropped.
        m_Calls.push_back("message " + std::to_string(id));
    }
    void ShowMessage(int id) override { ShowMessage(id, MessageIcon::Exclamation); }
    void DrawLocalFrame(bool divided, bool right, const uint32_t* picture) override {
        m_Calls.push_back(std::string("still ") + (divided ? "divided " : "whole ") + (right ? "right" : "left"));
        // Just the first value is kept, so pictures must differ there to be told apart, and
        // picture must not be null.
        m_nStillPixel = picture[0];
    }
    void ShowLiveChannel(int unit, int channel) override {
        m_Calls.push_back("live " + std::to_string(unit) + " " + std::to_string(channel));
    }
    // 1 is the Playback page and 2 the Media page. The starting value 0 is neither, so both
    // questions answer false at first.
    bool IsMediaPageActive() const override { return m_nTab == 2; }
    bool IsPlaybackPageActive() const override { return m_nTab == 1; }
    void MakeMediaPageActive() override { m_nTab = 2; }
    void ConnectPlaybackPage() override { m_Calls.push_back("connect-playback"); }
    void DrawSearchAreas() override { ++m_nAreaDraws; }
    void StopRemoteView() override { m_Calls.push_back("stop-remote"); }

    int m_nDivision = 16;
    int m_nPlaybackStart = -1;
    int m_nFormatModel = 0;
    bool m_bFormatPal = false;
    int m_nRefreshes = 0;
    bool m_bSlider = false;
    int m_nTab = 0;
    int m_nAreaDraws = 0;
    uint32_t m_nStillPixel = 0;
    std::vector<int> m_Messages;
    std::vector<std::string> m_Calls;
};

class CFakeMediaPage : public IMediaPageLink {
public:
    void SetOpenItem(MediaItem item) override { m_OpenItem = item; }
    void ClearOpenItem() override { m_OpenItem = 0; }
    void AddUserFile(const std::string& path) override { m_UserFiles.push_back(path); }
    void UpdateMediaTab() override {
        ++m_nListings;
        // The count rises even when no list is attached; with one, the listing also gets its place
        // among the view's calls.
        if (m_pCalls) m_pCalls->push_back("listing");
    }
    MediaSelection Selection() const override { return m_Sel; }

    MediaItem m_OpenItem = 0;
    std::vector<std::string> m_UserFiles;
    int m_nListings = 0;
    MediaSelection m_Sel;
    // Not owned. The fixture points it at the call list of its view, which is declared before the
    // page and so outlives it.
    std::vector<std::string>* m_pCalls = nullptr;
};

// The commands over a bare dialog state; the engine factory only notes what
// it was asked to start (started: what it answers).
struct OpenFixture : ::testing::Test {
    CTempFolder dir;
    // The order of these members matters: each is built from references to the ones above it, host
    // from state and codec, opener from host and view, transport from opener. Destruction runs the
    // other way, so the users go before what they use.
    CMainDialogState state;
    CWaveletCodec codec;
    CPlaybackHost host{state, nullptr, codec};
    CFakeRecordingView view;
    CFakeMediaPage media;
    CRecordingOpener opener{state, host, view};
    CTransportControl transport{state, host, opener, view};
    std::vector<RecordingOpenRequest> requests;
    bool started = true;
    int permission = 2;

    OpenFixture() {
        media.m_pCalls = &view.m_Calls;
        opener.SetMediaPage(&media);
        transport.SetMediaPage(&media);
        // The transport takes the opener in its constructor, so the opener can't take the
        // transport in its own; the way back is closed here.
        opener.SetStopHandler([this] { transport.OnStop(); });
        opener.SetEngineFactory([this](const RecordingOpenRequest& r) {
            // A copy is kept, so a test can look at the request after the opener has returned.
            // started and permission are read at the time of the call, so a test may change them
            // after construction.
            requests.push_back(r);
            return started;
        });
        transport.SetClientPermission([this] { return permission; });
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File(name);
        // An empty vector makes an empty file: opening with trunc is enough, and WriteBytes is not
        // called.
        if (bytes.empty()) {
            std::ofstream(path, std::ios::binary | std::ios::trunc);
        } else {
            EXPECT_TRUE(WriteBytes(path, bytes));
        }
        return path;
    }
};
