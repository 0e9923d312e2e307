#pragma once
// The main window: it keeps the widgets, the initialisation order, the
// start-up login message, the 100 ms repaint timer and the shut-down order
// (CMainShutdown), and wires the member objects that serve the subsystems:
// the live slots (stream clients, render thread, frame queue), the screen's
// facts and the playback host (engine, search hits, position slider). The
// shared state is CMainDialogState; who is logged in is the accounts'
// (ISessionState). The other subsystems plug in through CMainDialogHooks
// (a hook left empty is filled by the dialog's own objects), the login
// dialog hook, message handlers and the left-pane pages.
#include <QBasicTimer>
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/MainDialogHooks.h"
#include "app/MainDialogState.h"
#include "app/MainShutdown.h"
#include "app/ui/QtMessageSink.h"
#include "dvr/LiveSlots.h"
#include "dvr/ScreenFacts.h"
#include "platform/CommandIds.h"
#include "recorded/PlaybackHost.h"
#include "video/WaveletCodec.h"
#include "video/ui/VideoScreen.h"

class CMyPellamApp;
class QLabel;
class QMenuBar;
class QTabWidget;
class QAction;
class QMenu;
class CCommandTable;
class CImageSlider;
class CMainToolBar;
class CMyPropertySheet;
class CSkinButton;
class CSkinListCtrl;
class QFrame;
class QComboBox;

class CMyPellamDlg : public QDialog, public CMainDialogState {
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
    // Builds the menus in place of the dialog's own few items, once the
    // command table exists.
    void SetMenuBuilder(std::function<void(CMyPellamDlg&)> fn) { m_fnMenuBuilder = std::move(fn); }
    // Handler of a posted message (the window's result is returned).
    using MessageHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
    void SetMessageHandler(uint32_t msg, MessageHandler handler) { m_Handlers[msg] = std::move(handler); }
    CQtMessageSink& MessageSink() { return m_Sink; }
    // The video screen (control 1115).
    QWidget* Screen() { return &m_Screen; }
    // Left-pane page of tab 0 Live, 1 Playback or 2 Media.
    void SetLeftPage(int tab, QWidget* page);
    // The event list (control 1261), placed by the layout.
    void SetEventList(QWidget* list);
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
    CWaveletCodec& Codec() { return m_Codec; }

    // --- the member objects -------------------------------------------------
    CLiveSlots& Live() { return m_Live; }
    CPlaybackHost& Playback() { return m_Playback; }
    const CScreenFacts& ScreenFacts() const { return m_ScreenFacts; }

    // The pause after the splash appears (2000 ms); tests shorten it.
    static void SetStartupWaitMs(int ms);

    bool IsRepaintTimerActive() const { return m_RepaintTimer.isActive(); }
    int StartupLoginCount() const { return m_nStartupLogins; }

    void EnablePositionSlider(bool enable) override;
    void UpdateControlPanel(int padEnabled) override;

    // --- skin and layout ----------------------------------------------------
    // The area below the menu bar that the layout table places controls in.
    QWidget* ClientArea() const { return m_pClient; }
    // Places every control for the client area's current size.
    void LayoutControls();
    // A laid-out control by its dialog id (1115 the screen, 1261 the event
    // list, the buttons, sliders and panels), or null.
    QWidget* Control(int id) const;
    CMainToolBar* ToolBar() const { return m_pToolBar; }
    // Where a left page puts its tree or pickers (page coordinates) for the
    // window's current size: LAYOUT_LIVE_TREE, LAYOUT_PLAYBACK_TREE, ...
    QRect PagePlace(int place) const;
    CImageSlider* PositionSlider() const { return m_pPositionSlider; }
    CImageSlider* SpeedSlider() const { return m_pSpeedSlider; }
    CSkinListCtrl* EventList() const { return m_pEventList; }
    // Split buttons 1072..1077: 1, 4, 9, 16, 36 or 64 cells.
    void OnSplit(int cells);
    // Commands 32839 and 32840; refused with search results on screen.
    void OnFullScreen(int command = ID_FULL_SCREEN);
    void LeaveFullScreen();
    bool IsFullScreen() const { return m_bFullScreen.load(); }
    // Delay before the screen is redrawn after a split.
    static constexpr int kSplitSettleMs = 300;
    int ScreenDivision() const override { return m_Screen.GetDivision(); }

protected:
    void customEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void OnRenderPaused() override;

private slots:
    void OnAppAbout();
    void OnLanguage();
    void OnAppExit();

private:
    void BuildSkin();
    void BuildControlPanel();
    void SaveWindowSize();
    void ShowSkinParts(bool show);
    void OnTimer();
    void WaitStartup(int ms);
    // The hooks given, with the dialog's own objects in the empty places.
    CMainDialogHooks WithOwnParts(CMainDialogHooks hooks);
    // Repaints the screen window from its off-screen picture, on its thread.
    void RedrawScreenNow();
    void ShowEngineMessage(int stringId, MessageIcon icon, const std::string& arg);

    CMyPellamApp& m_App;
    CWaveletCodec m_Codec;
    CVideoScreen m_Screen;  // control 1115
    CLiveSlots m_Live;
    CScreenFacts m_ScreenFacts;
    CPlaybackHost m_Playback;
    CMainDialogHooks m_Hooks;
    CMainShutdown m_Shutdown;
    CQtMessageSink m_Sink;
    QBasicTimer m_RepaintTimer;
    LoginDialogFn m_fnLoginDialog;
    std::function<void(CMyPellamDlg&)> m_fnMenuBuilder;
    std::map<uint32_t, MessageHandler> m_Handlers;

    QMenuBar* m_pMenu = nullptr;
    CCommandTable* m_pCommands = nullptr;
    QMenu* m_pPopups[kMenuPopups] = {};
    QTabWidget* m_pTabSheet = nullptr;
    QLabel* m_pStatusText = nullptr;  // control 1030: kept hidden
    QWidget* m_pEventListView = nullptr;  // the event side's list, in the place of control 1261
    QWidget* m_pClient = nullptr;
    CMainToolBar* m_pToolBar = nullptr;
    CMyPropertySheet* m_pSheet = nullptr;
    CImageSlider* m_pPositionSlider = nullptr;
    CImageSlider* m_pSpeedSlider = nullptr;
    CSkinListCtrl* m_pEventList = nullptr;
    QComboBox* m_pPresetCombo = nullptr;
    std::map<int, QWidget*> m_Controls;
    std::vector<CSkinButton*> m_SkinButtons;
    bool m_bLayoutDone = false;
    bool m_bPadEnabled = false;
    QRect m_rcWindow;  // normal geometry before full screen
    bool m_bInitialised = false;
    bool m_bDestroyed = false;
    int m_nStartupLogins = 0;
    // Screen cursor (perf14): the one set on the screen, so the timer sets it only on a change.
    enum class ScreenCursor { Unset, Arrow, Cross, Play };
    ScreenCursor m_ScreenCursor = ScreenCursor::Unset;
};
