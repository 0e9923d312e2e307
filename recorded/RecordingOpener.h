#pragma once
// Opening and closing local recordings: File/Open of a still or a recording,
// the open routine that tells a block file from a clip file and starts the
// engine on it, File/Close, the still viewer and the single-channel switch.
// No window here: the screen is reached through IRecordingView, the Media
// page through IMediaPageLink, and the engine is made by a factory (tests
// give a fake).
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageIcon.h"
#include "platform/PlayState.h"
#include "recorded/MediaPageLink.h"
#include "recorded/RecordFormat.h"

class CMainDialogState;
class CPlaybackHost;

class IRecordingView {
public:
    virtual ~IRecordingView() = default;
    virtual void CloseAllLiveStreams() = 0;
    virtual int GetDivision() const = 0;
    // With a redraw.
    virtual void SetDivision(int cells) = 0;
    virtual void InitPlaybackScreen(int channel) = 0;
    virtual void SetImageFormat(int modelCode, bool pal) = 0;
    virtual void RefreshScreen() = 0;
    virtual void EnablePositionSlider(bool enable) = 0;
    virtual void SetStatusStopped() = 0;
    virtual void ShowMessage(int stringId, MessageIcon icon) = 0;
    // The decoded still over the whole screen.
    virtual void DrawLocalFrame(bool divided, bool right, const uint32_t* picture) = 0;
    // Live view shown alone: the unit's cell map and every stream asked again.
    virtual void ShowLiveChannel(int unitSlot, int channel) = 0;
};

// What the open routine found, handed to the engine factory.
struct RecordingOpenRequest {
    std::string strPath;
    RecordingFileInfo info;  // kind, DVR type (block files), model code (clip files), PAL
    int nModelCode = 0;      // the model the engine plays with
};

class CRecordingOpener {
public:
    // Creates and starts the engine for the request; false when none was started.
    using EngineFactory = std::function<bool(const RecordingOpenRequest&)>;

    CRecordingOpener(CMainDialogState& state, CPlaybackHost& host, IRecordingView& view);

    void SetMediaPage(IMediaPageLink* page) { m_pMedia = page; }
    void SetEngineFactory(EngineFactory factory) { m_fnFactory = std::move(factory); }
    // The transport's Stop (set by its owner).
    void SetStopHandler(std::function<void()> fn) { m_fnStop = std::move(fn); }
    // Motion search: its paging reset, and forgetting its results.
    void SetSearchHooks(std::function<void()> resetPaging, std::function<void()> clearResults);
    // Whether a motion search runs (single view is refused meanwhile).
    void SetSearchRunning(std::function<bool()> fn) { m_fnSearchRunning = std::move(fn); }

    // File/Open with the files the dialog returned: only one file leads anywhere.
    void OnFileOpen(const std::vector<std::string>& chosen);
    // The recording of the dialog's play folder and file.
    bool OpenCurrentRecording(MediaItem item, int playState);
    // An explicit full path (the Media page, a drop on the screen).
    bool OpenRecordingFile(const std::string& path, MediaItem item, int playState);
    void OnFileClose();
    void DeleteReader();
    void CancelReaderJob();
    // The play folder's ".601" still.
    void OpenStillImage();
    void ShowSingleChannel(int unitSlot, int channel);

    bool IsStillShown() const { return m_bStillShown; }
    // The full path of the recording last opened.
    std::string OpenPath() const { return m_strOpenPath; }

    // The engine the dispatch makes: the matching starter on a new MultiReader.
    static EngineFactory DefaultFactory(CPlaybackHost& host);

private:
    bool Open(const std::string& path, MediaItem item, int playState, bool current);
    void Stop();

    CMainDialogState& m_State;
    CPlaybackHost& m_Host;
    IRecordingView& m_View;
    IMediaPageLink* m_pMedia = nullptr;
    EngineFactory m_fnFactory;
    std::function<void()> m_fnStop;
    std::function<void()> m_fnResetPaging;
    std::function<void()> m_fnClearResults;
    std::function<bool()> m_fnSearchRunning;
    std::mutex m_csView;  // the switch to one channel
    bool m_bStillShown = false;
    std::string m_strOpenPath;
};

// The requested play state of the open routines: 1 stands for forward.
constexpr PlayState RequestedPlayState(int requested) {
    return requested == PLAY_STOPPED ? PLAY_FORWARD : static_cast<PlayState>(requested);
}
