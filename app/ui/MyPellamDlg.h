#pragma once
// The main window: owner of the shared state (CMainDialogState), its
// initialisation order, the start-up login message, the 100 ms repaint timer
// and the shut-down order (CMainShutdown). The subsystems plug in through
// CMainDialogHooks, the login dialog hook, message handlers, the left-pane
// pages and the screen widget.
#include <QBasicTimer>
#include <QDialog>
#include <functional>
#include <map>

#include "app/MainDialogHooks.h"
#include "app/MainDialogState.h"
#include "app/MainShutdown.h"
#include "app/ui/QtMessageSink.h"

class CMyPellamApp;
class QLabel;
class QMenuBar;
class QTabWidget;
class QAction;
class QMenu;

class CMyPellamDlg : public QDialog, public CMainDialogState {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int kRepaintTimerId = 1234;
    static constexpr int kRepaintMs = 100;
    static constexpr int kLeftPaneWidth = 207;
    static constexpr uint32_t kMenuId = 359;
    static constexpr int ID_APP_EXIT = 57665;
    static constexpr int ID_APP_ABOUT = 57664;
    static constexpr int ID_LANGUAGE = 32848;
    static constexpr int ID_ADD_USER = 32775;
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
    // The video screen (control 1115); the window owns it from then on.
    void SetScreenWidget(QWidget* screen);
    QWidget* Screen() const { return m_pScreen; }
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
    CMyPellamApp& App() { return m_App; }
    const CMainDialogHooks& Hooks() const { return m_Hooks; }

    // The pause after the splash appears (2000 ms); tests shorten it.
    static void SetStartupWaitMs(int ms);

    bool IsRepaintTimerActive() const { return m_RepaintTimer.isActive(); }
    int StartupLoginCount() const { return m_nStartupLogins; }

    void EnablePositionSlider(bool enable) override;
    void UpdateControlPanel(int padEnabled) override;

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

    CMyPellamApp& m_App;
    CMainDialogHooks m_Hooks;
    CMainShutdown m_Shutdown;
    CQtMessageSink m_Sink;
    QBasicTimer m_RepaintTimer;
    LoginDialogFn m_fnLoginDialog;
    std::map<uint32_t, MessageHandler> m_Handlers;

    QMenuBar* m_pMenu = nullptr;
    QMenu* m_pPopups[kMenuPopups] = {};
    QTabWidget* m_pTabSheet = nullptr;
    QWidget* m_pScreen = nullptr;
    QLabel* m_pStatusText = nullptr;  // control 1030: kept hidden
    bool m_bInitialised = false;
    bool m_bDestroyed = false;
    int m_nStartupLogins = 0;
};
