#pragma once
// The main window: owner of the shared state (CMainDialogState), its
// initialisation order, the start-up login message, the 100 ms repaint timer
// and the shut-down order (CMainShutdown). It owns the decoder, the frame
// queue, the video screen, the render thread, the 16 stream slots and the
// playback engine, and is what each of them reads of the main dialog. The
// other subsystems plug in through CMainDialogHooks (a hook left empty is
// filled by the dialog's own part), the login dialog hook, message handlers
// and the left-pane pages.
#include <QBasicTimer>
#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/MainDialogHooks.h"
#include "app/MainDialogState.h"
#include "app/MainShutdown.h"
#include "app/ui/QtMessageSink.h"
#include "platform/CommandIds.h"
#include "dvr/Downloader.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/ScreenTargetSink.h"
#include "video/CodecThread.h"
#include "video/FrameQueue.h"
#include "video/ScreenOwner.h"
#include "video/WaveletCodec.h"
#include "video/ui/VideoScreen.h"

class CMyPellamApp;
class QLabel;
class QMenuBar;
class QTabWidget;
class QAction;
class QMenu;
class CCommandTable;

class CMyPellamDlg : public QDialog,
                     public CMainDialogState,
                     public CScreenOwner,
                     public CRenderHost,
                     public CLiveStreamHost,
                     public IPlaybackOwner,
                     public IRenderThreadControl,
                     public IStreamSlots,
                     public IRecordedServices {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int kRepaintTimerId = 1234;
    static constexpr int kRepaintMs = 100;
    static constexpr int kLeftPaneWidth = 207;
    static constexpr uint32_t kMenuId = 359;
    static constexpr int kMenuPopups = 4;

    explicit CMyPellamDlg(CMyPellamApp& app, CMainDialogHooks hooks = {}, QWidget* parent = nullptr);
    // After the modal loop: the shut-down order.
    ~CMyPellamDlg() override;

    // Initialises, runs the modal loop, then the window's destruction steps.
    int DoModal();
    bool OnInitDialog();
    intptr_t OnStartupLogin();
    void OnDestroy();

    // --- plug-in points -----------------------------------------------------
    // Runs the Login dialog modally; true when it ended with OK (the log-in
    // itself is the dialog's). Unset: as if cancelled.
    using LoginDialogFn = std::function<bool(CMyPellamDlg&)>;
    void SetLoginDialog(LoginDialogFn fn) { m_fnLoginDialog = std::move(fn); }
    // Handler of a posted message (the window's result is returned).
    using MessageHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
    void SetMessageHandler(uint32_t msg, MessageHandler handler) { m_Handlers[msg] = std::move(handler); }
    CQtMessageSink& MessageSink() { return m_Sink; }
    // The video screen (control 1115).
    QWidget* Screen() { return &m_Screen; }
    // Left-pane page of tab 0 Live, 1 Playback or 2 Media.
    void SetLeftPage(int tab, QWidget* page);
    QTabWidget* TabSheet() const { return m_pTabSheet; }
    QMenuBar* Menu() const { return m_pMenu; }
    // Popup 0 File, 1 Setup, 2 Security, 3 Help of the main menu; made on
    // first use, so that a popup shows only once something fills it.
    QMenu* MenuPopup(int index);
    // The menu item of a command (its QAction's data is the command id).
    QAction* FindMenuCommand(int id) const;
    void EnableMenuCommand(int id, bool enable);
    // The commands of the menu (and later the toolbar), made with the menu.
    CCommandTable* Commands() const { return m_pCommands; }
    CMyPellamApp& App() { return m_App; }
    const CMainDialogHooks& Hooks() const { return m_Hooks; }
    CVideoScreen& VideoScreen() { return m_Screen; }
    FrameQueue& GetFrameQueue() { return m_FrameQueue; }
    CWaveletCodec& Codec() { return m_Codec; }

    // --- render thread ------------------------------------------------------
    // Starts it (and resets the frame queue); the caller sets m_bConnected
    // first. 1 started, 0 when one runs already or it could not start.
    int StartCodecThread();
    // Channel capacity back to 16, then the thread stopped and joined.
    void KillCodecThread() override;
    bool IsCodecThreadRunning() const override { return m_CodecThread.HasThread(); }
    const CCodecThread& CodecThread() const { return m_CodecThread; }

    // --- stream slots -------------------------------------------------------
    // The client of a slot (0..15), or nullptr (user-interface thread).
    CDownloader* GetDownloader(int nSlot) const;
    // Puts a new live client of (site, slot) for the unit into its slot and
    // starts it; a client still there is closed first. nullptr when it did
    // not start (the slot is left empty).
    CDownloader* OpenLiveSlot(int nSite, int nSlot, const DownloaderUnit& unit);
    // Stops the slot's client, empties the slot under the frame lock, then
    // deletes the client (which waits for its thread).
    void CloseStreamSlot(int nSlot);
    void StopAllStreamClients() override;
    void DeleteAllStreamClients() override;

    // The live site's units as the screen's cell map, the render thread and
    // the stream clients read them. Written on the user-interface thread when
    // the live connection or a unit's masks change; read from any thread.
    void SetLiveUnit(int nSlot, const LiveUnitView& view, uint16_t wSaveMask);
    void SetLiveUnitCount(int nCount);

    // --- playback engine ----------------------------------------------------
    // Takes over a new engine; one still there is stopped and deleted first
    // (its destructor sets the play state to stopped).
    void SetReader(std::unique_ptr<MultiReader> reader);
    MultiReader* Reader() const { return m_pReader.get(); }
    void BuildCrc32Table() override;
    void DeleteReader() override;
    void ReleaseDvrDisks() override;
    void FreeHddIndex() override;
    int UpdateMediaTab() override;
    // Motion-search results (the engine reads them while it plays one).
    void SetSearchHits(std::vector<SearchHit> hits);
    int GetPositionSlider() const { return m_nPositionSlider.load(); }

    // --- what the screen, the render thread and the stream clients read -----
    bool HasWindow() const override { return m_bHasWindow.load(); }
    bool HasMainWindow() const override { return m_bHasWindow.load(); }
    int GetViewMode() const override { return CMainDialogState::GetViewMode(); }
    void SetViewMode(int mode) override { CMainDialogState::SetViewMode(mode); }
    int GetPlayState() const override { return m_nPlayState.load(); }
    void SetPlayState(int state) override { m_nPlayState.store(state); }
    bool IsConnected() const override { return m_bConnected.load(); }
    void ClearConnected() override { m_bConnected.store(false); }
    bool IsFetchingImages() const override { return m_bFetchingImages.load(); }
    uint16_t GetViewMask() const override { return m_wViewMask.load(); }
    int GetModelCode() const override { return m_nModelCode.load(); }
    int GetVideoStandard() const override { return m_nVideoStandard.load(); }
    int GetDateType() const override;
    int GetChannelCapacity() const override;
    int GetFocusUnit() const override { return m_nFocusUnit.load(); }
    int GetFocusChannel() const override { return m_nFocusChannel.load(); }
    void SetFocus(int nUnit, int nChannel) override;
    void SetSelectedUnit(int nUnit) override { CMainDialogState::SetSelectedUnit(nUnit); }
    void SetSelectedChannel(int nChannel) override { CMainDialogState::SetSelectedChannel(nChannel); }
    int GetLiveUnitCount() const override { return m_nLiveUnitCount.load(); }
    LiveUnitView GetLiveUnit(int nUnit) const override;
    CRenderSource* GetStreamSlot(int nSlot) const override;
    uint16_t GetLiveViewMask(int nSlot) const override;
    // Stream clients are always of the live site: the site is not looked at.
    uint16_t GetViewMask(int nSite, int nSlot) const override;
    uint16_t GetSaveMask(int nSite, int nSlot) const override;

    // --- what the playback engine reads --------------------------------------
    int GetRemoteSpeed() const override { return m_nRemoteSpeed.load(); }
    bool IsAutoRepeat() const override { return m_bAutoRepeat.load(); }
    void SetSearchMode(bool on) override { m_bSearchView.store(on); }
    void SetPositionSlider(int pos) override;
    bool IsPositionSliderDragging() const override { return false; }
    bool GetSearchHit(int index, SearchHit& out) const override;
    bool IsWatermarkOn() const override { return m_bWatermark.load(); }
    uint16_t GetPlaybackSaveMask() const override { return m_wSaveMask.load(); }
    std::string GetFullPath() const override { return CMainDialogState::GetFullPath(); }
    IPlaybackScreen* GetScreen() override { return &m_PlaybackSink; }
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode, int outputMode) override;
    // Posted to the user-interface thread: the worker never waits for the box.
    void ShowMessageBox(int stringId, MessageIcon icon, const std::string& arg) override;

    // The pause after the splash appears (2000 ms); tests shorten it.
    static void SetStartupWaitMs(int ms);

    bool IsRepaintTimerActive() const { return m_RepaintTimer.isActive(); }
    int StartupLoginCount() const { return m_nStartupLogins; }

    void EnablePositionSlider(bool enable) override;
    void UpdateControlPanel(int padEnabled) override;
    int ScreenDivision() const override { return m_Screen.GetDivision(); }

protected:
    void customEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void OnRenderPaused() override;

private slots:
    void OnAppAbout();
    void OnLanguage();
    void OnAppExit();

private:
    void BuildSkin();
    void OnTimer();
    void WaitStartup(int ms);
    // The hooks given, with the dialog's own parts in the empty places.
    CMainDialogHooks WithOwnParts(CMainDialogHooks hooks);
    // Repaints the screen window from its off-screen picture, on its thread.
    void RedrawScreenNow();

    struct LiveUnitSlot {
        std::atomic<bool> bLive{false};
        std::atomic<uint16_t> wViewMask{0};
        std::atomic<uint16_t> wSaveMask{0};
        std::atomic<int> nModelCode{0};
    };

    CMyPellamApp& m_App;
    // The decoder lock, shared by every decoder instance.
    std::mutex& m_csCodec;
    CWaveletCodec m_Codec;
    // Stream clients, the render thread and slot emptying share m_csFrameQueue.
    FrameQueue m_FrameQueue{m_csFrameQueue};
    CVideoScreen m_Screen;  // control 1115
    CScreenTargetSink m_PlaybackSink;
    CCodecThread m_CodecThread;
    std::array<std::unique_ptr<CDownloader>, kStreamSlots> m_pDownloader;
    std::array<LiveUnitSlot, kStreamSlots> m_LiveUnits;
    std::atomic<int> m_nLiveUnitCount{0};
    std::unique_ptr<MultiReader> m_pReader;
    mutable std::mutex m_csSearchHits;
    std::vector<SearchHit> m_SearchHitArray;
    std::atomic<int> m_nPositionSlider{0};
    std::atomic<bool> m_bHasWindow{false};
    CMainDialogHooks m_Hooks;
    CMainShutdown m_Shutdown;
    CQtMessageSink m_Sink;
    QBasicTimer m_RepaintTimer;
    LoginDialogFn m_fnLoginDialog;
    std::map<uint32_t, MessageHandler> m_Handlers;

    QMenuBar* m_pMenu = nullptr;
    CCommandTable* m_pCommands = nullptr;
    QMenu* m_pPopups[kMenuPopups] = {};
    QTabWidget* m_pTabSheet = nullptr;
    QLabel* m_pStatusText = nullptr;  // control 1030: kept hidden
    bool m_bInitialised = false;
    bool m_bDestroyed = false;
    int m_nStartupLogins = 0;
};
