#pragma once
// The main dialog's shared state without its window: the members other
// parts read and write (many from worker threads, hence atomics), their
// query and set operations, and the "User Set" values it starts from.
// The main window derives from it; logic elsewhere can take a reference to
// it without linking any window code.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Settings.h"

class CMyPellamApp;

// What the screen shows.
enum ViewMode : int {
    VIEW_NONE = 0,
    VIEW_REMOTE_PLAYBACK = 1,
    VIEW_LIVE = 2,
    VIEW_LOCAL_FILE = 3,
    VIEW_RAW_DISK = 4,
    VIEW_AVI_EXPORT = 5,
    VIEW_DISK_ANALYSIS = 6,
};

// Local and raw-disk playback state.
enum PlayState : int {
    PLAY_FORWARD = 0,
    PLAY_STOPPED = 1,
    PLAY_PAUSED = 2,
    PLAY_REVERSE = 3,
    PLAY_SMART_SEARCH = 4,
};

// Picture sizes of the toolbar's image-size box, index 0..2.
struct ImageDimension {
    int nWidth;
    int nHeight;
};
inline constexpr std::array<ImageDimension, 3> ImageDimensionTable{{{320, 240}, {400, 300}, {640, 480}}};

// A motion-search area in video-screen client coordinates.
struct SearchAreaRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CMainDialogState {
public:
    static constexpr int kStreamSlots = 16;
    static constexpr int kMaxDiskReaders = 16;
    static constexpr int kDefaultWatchPort = 5151;

    CMainDialogState();
    virtual ~CMainDialogState() = default;
    CMainDialogState(const CMainDialogState&) = delete;
    CMainDialogState& operator=(const CMainDialogState&) = delete;

    // --- "User Set" at start-up --------------------------------------------
    // Date type into the application object, saved window size, download
    // folder and watch port.
    void ReadUserSet(CSettingsStore& settings, CMyPellamApp& app);
    // An unset or missing download folder falls back to programFolder, which
    // is written back; a closing '/' is dropped. Fills m_strPlayFolder.
    void CheckDownloadFolder(CSettingsStore& settings, const std::string& programFolder);

    // --- queries and setters other parts call from any thread ---------------
    bool IsPlaybackActive() const;
    bool IsLocalPlayback() const;
    bool IsConnectedOrPaused() const;
    bool CanSelectSearchArea() const;
    bool IsViewIdle() const { return m_nViewMode.load() == VIEW_NONE; }
    int GetViewMode() const { return m_nViewMode.load(); }
    void SetViewMode(int mode) { m_nViewMode.store(mode); }
    bool IsConnected() const { return m_bConnected.load(); }
    bool IsAdminLoggedIn() const { return m_bAdminLoggedIn.load(); }
    int GetClientPermission() const { return m_nClientPermission.load(); }
    int GetLiveSiteIndex() const { return m_nLiveSite.load(); }
    bool IsNtsc() const { return m_nVideoStandard.load() == 0; }
    std::string GetFullPath() const;
    void SetFullPath(const std::string& path);
    std::string GetPlayFolder() const;
    std::string GetPlayFile() const;
    void SetPlayFile(const std::string& folder, const std::string& file);
    bool IsRenderPaused() const { return m_bFetchingImages.load(); }
    void SetRenderPaused(bool flag);
    void SetJobRunning(bool flag) { m_bJobRunning.store(flag); }
    bool IsJobRunning() const { return m_bJobRunning.load(); }
    void SetEventPartitionPlayback(bool flag) { m_bEventPartition.store(flag); }
    bool GetEventPartitionPlayback() const { return m_bEventPartition.load(); }
    int GetDiskCount() const { return m_nDiskCount.load(); }
    void SetCurrentDiskLog(int index) { m_nCurrentDiskLog.store(index); }
    int GetCurrentDiskLog() const { return m_nCurrentDiskLog.load(); }
    int GetSearchPage() const { return m_nSearchPage.load(); }
    int HasNextSearchPage() const { return m_nNextPageStart.load(); }
    int GetModelCode() const { return m_nModelCode.load(); }
    void SetSelectedUnit(int slot) { m_nSelectedUnit.store(slot); }
    void SetSelectedChannel(int channel) { m_nSelectedChannel.store(channel); }

    // Window-side effects; the window overrides them.
    virtual void EnablePositionSlider(bool /*enable*/) {}
    virtual void UpdateControlPanel(int /*padEnabled*/) {}
    // Cells the screen shows now (1, 4, 9, 16, 36 or 64).
    virtual int ScreenDivision() const { return 16; }

    // --- members, in the order of the dialog --------------------------------
    std::atomic<bool> m_bLoggedIn{false};
    std::atomic<int> m_nPlayState{PLAY_STOPPED};
    std::atomic<int> m_nRemotePlayState{0};
    std::atomic<int> m_nRemoteSpeed{0};
    int m_nPrintWidth = 720;
    int m_nPrintHeight = 480;
    int16_t m_nPrintCopies = 1;
    std::atomic<bool> m_bAutoRepeat{true};
    std::atomic<bool> m_bWatermark{true};
    std::atomic<int> m_nDiskCount{0};
    std::vector<SearchAreaRect> m_SearchAreaArray;  // user-interface thread only
    std::atomic<bool> m_bSearchRunning{false};
    std::atomic<bool> m_bSearchHitsReady{false};
    std::atomic<bool> m_bSearchView{false};
    std::atomic<uint16_t> m_wSaveMask{0};
    std::atomic<uint16_t> m_wViewMask{0xFFFF};
    std::atomic<int> m_nFocusChannel{0};
    std::atomic<int> m_nFocusUnit{0};
    // The decoder lock is CodecMutex() (video/WaveletCodec.h), shared by every
    // decoder instance.
    std::mutex m_csView;        // held while the screen switches to one channel
    std::mutex m_csFrameQueue;  // frame queue with the stream clients' channel buffers
    std::atomic<bool> m_bJobRunning{false};
    std::atomic<int> m_nViewMode{VIEW_NONE};
    std::atomic<bool> m_bConnected{false};  // also the render thread's run flag
    std::atomic<int> m_nVideoStandard{0};
    std::atomic<int> m_nModelFamily{0};
    std::atomic<int> m_nModelCode{1610};
    std::atomic<int> m_nSelectedChannel{0};
    std::atomic<int> m_nSelectedUnit{0};
    std::atomic<int> m_nLiveSite{0};
    std::atomic<int> m_nCurrentDisk{0};
    std::atomic<int> m_nCurrentDiskLog{0};
    std::atomic<bool> m_bStillShown{false};
    std::atomic<bool> m_bFullScreen{false};
    // Site x user-index permission table, all 0 until the permissions load.
    int m_SitePermission[16][100] = {};
    int m_nSavedWidth = 0;
    int m_nSavedHeight = 0;
    int m_nUserFileVersion = 0;
    std::string m_strAdminName;
    std::string m_strAdminPassword;
    std::string m_strUserName;
    std::string m_strUserPassword;
    std::atomic<int> m_nClientPermission{0};
    std::atomic<int> m_nUnitPermission{0};
    std::atomic<int> m_nPlaybackUnit{-1};
    std::atomic<int> m_nSearchPage{0};
    std::atomic<int> m_nNextPageStart{0};
    std::atomic<int> m_nSearchPageCount{0};
    std::atomic<bool> m_bAdminLoggedIn{false};
    std::atomic<bool> m_bEventPartition{false};
    std::atomic<bool> m_bMinimized{false};
    std::atomic<bool> m_bInTray{false};
    std::atomic<int> m_nUserIndex{-1};
    std::atomic<bool> m_bFetchingImages{false};
    std::atomic<bool> m_bNewSearch{true};
    std::atomic<bool> m_bImageFetchStop{false};
    std::atomic<bool> m_bLayoutDone{false};
    std::string m_strPopupText;
    std::atomic<bool> m_bUnitLoginRefused{false};
    std::string m_strLocalIP;  // set once during initialisation
    int m_nClickedEvent = -1;
    std::atomic<int> m_nWatchPort{kDefaultWatchPort};
    std::string m_strMacAddress;  // set once during initialisation
    int m_nFrameTop = 0;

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
