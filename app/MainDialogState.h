#pragma once
// The main dialog's shared state without its window: the members other
// parts read and write (many from worker threads, hence atomics), their
// query and set operations, and the "User Set" values it starts from. It
// answers the facts every drawing and playing part reads (IViewFacts) and
// holds the one model state. Who is logged in is not kept here: the accounts
// own it (ISessionState).
// The main window derives from it; logic elsewhere can take a reference to
// it without linking any window code.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/DvrModelState.h"
#include "platform/PlayState.h"
#include "platform/Settings.h"
#include "platform/ViewFacts.h"
#include "platform/ViewMode.h"

class CMyPellamApp;

// Picture sizes of the toolbar's image-size box, index 0..2.
struct ImageDimension {
    int nWidth;
    int nHeight;
};
inline constexpr std::array<ImageDimension, 3> ImageDimensionTable{{{320, 240}, {400, 300}, {640, 480}}};

class CMainDialogState : public IViewFacts {
public:
    static constexpr int kStreamSlots = 16;

    CMainDialogState();
    ~CMainDialogState() override = default;
    CMainDialogState(const CMainDialogState&) = delete;
    CMainDialogState& operator=(const CMainDialogState&) = delete;

    // --- "User Set" at start-up --------------------------------------------
    // Date type into the application object, saved window size and download
    // folder (the watch port is the event side's).
    void ReadUserSet(CSettingsStore& settings, CMyPellamApp& app);
    // An unset or missing download folder falls back to programFolder, which
    // is written back; a closing '/' is dropped. Fills m_strPlayFolder.
    void CheckDownloadFolder(CSettingsStore& settings, const std::string& programFolder);

    // --- IViewFacts: the one answer of each ---------------------------------
    bool HasMainWindow() const final { return m_bHasWindow.load(); }
    ViewMode GetViewMode() const final { return m_nViewMode.load(); }
    PlayState GetPlayState() const final { return m_nPlayState.load(); }
    bool IsConnected() const final { return m_bConnected.load(); }
    bool IsFetchingImages() const final { return m_bFetchingImages.load(); }
    uint16_t GetViewMask() const final { return m_wViewMask.load(); }
    int GetModelCode() const final { return m_Model.m_nModelCode.load(); }

    // --- queries and setters other parts call from any thread ---------------
    bool IsPlaybackActive() const;
    bool IsLocalPlayback() const;
    bool IsConnectedOrPaused() const;
    bool CanSelectSearchArea() const;
    bool IsViewIdle() const { return m_nViewMode.load() == VIEW_NONE; }
    void SetViewMode(ViewMode mode) { m_nViewMode.store(mode); }
    void SetPlayState(PlayState state) { m_nPlayState.store(state); }
    bool IsNtsc() const { return m_Model.m_nVideoStandard.load() == 0; }
    int GetVideoStandard() const { return m_Model.m_nVideoStandard.load(); }
    int GetChannelCapacity() const { return m_Model.m_nChannelCapacity.load(); }
    std::string GetFullPath() const;
    void SetFullPath(const std::string& path);
    std::string GetPlayFolder() const;
    std::string GetPlayFile() const;
    void SetPlayFile(const std::string& folder, const std::string& file);
    bool IsRenderPaused() const { return m_bFetchingImages.load(); }
    void SetRenderPaused(bool flag);
    void SetJobRunning(bool flag) { m_bJobRunning.store(flag); }
    bool IsJobRunning() const { return m_bJobRunning.load(); }
    void SetSelectedUnit(int slot) { m_nSelectedUnit.store(slot); }
    void SetSelectedChannel(int channel) { m_nSelectedChannel.store(channel); }

    // Window-side effects; the window overrides them.
    virtual void EnablePositionSlider(bool /*enable*/) {}
    virtual void UpdateControlPanel(int /*padEnabled*/) {}
    // Cells the screen shows now (1, 4, 9, 16, 36 or 64).
    virtual int ScreenDivision() const { return 16; }

    // --- members, in the order of the dialog --------------------------------
    std::atomic<PlayState> m_nPlayState{PLAY_STOPPED};
    std::atomic<RemotePlayState> m_nRemotePlayState{REMOTE_PLAY_FORWARD};
    std::atomic<int> m_nRemoteSpeed{0};
    std::atomic<bool> m_bAutoRepeat{true};
    std::atomic<bool> m_bWatermark{true};
    std::atomic<bool> m_bSearchRunning{false};
    std::atomic<bool> m_bSearchView{false};
    std::atomic<uint16_t> m_wSaveMask{0};
    std::atomic<uint16_t> m_wViewMask{0xFFFF};
    std::atomic<int> m_nFocusChannel{0};
    std::atomic<int> m_nFocusUnit{0};
    // The decoder lock is CodecMutex() (video/WaveletCodec.h), shared by every
    // decoder instance; the frame lock belongs to the live slots.
    std::atomic<bool> m_bJobRunning{false};
    std::atomic<ViewMode> m_nViewMode{VIEW_NONE};
    std::atomic<bool> m_bConnected{false};  // also the render thread's run flag
    // Model code, family, video standard and channel capacity.
    DvrModelState m_Model;
    std::atomic<int> m_nSelectedChannel{0};
    std::atomic<int> m_nSelectedUnit{0};
    std::atomic<int> m_nLiveSite{0};
    std::atomic<bool> m_bFullScreen{false};
    int m_nSavedWidth = 0;
    int m_nSavedHeight = 0;
    std::atomic<bool> m_bFetchingImages{false};
    std::string m_strLocalIP;     // set once during initialisation
    std::string m_strMacAddress;  // set once during initialisation
    // Set while the main window exists (initialised, not yet destroyed).
    std::atomic<bool> m_bHasWindow{false};

protected:
    // Screen-side part of SetRenderPaused; the window clears the screen's
    // channel buffers.
    virtual void OnRenderPaused() {}

private:
    mutable std::mutex m_csPaths;
    std::string m_strFullPath;    // download folder, no closing '/'
    std::string m_strPlayFolder;  // m_strFullPath + '/'
    std::string m_strPlayFile;
};
