#pragma once
// When the main window's commands are enabled and checked. One function for
// the menu, the toolbar and the tray: each asks enabled(command, state)
// through the command table's update function. The toolbar's aliases have
// ids of their own, so where the toolbar's rule differs from the menu's the
// two rows stay apart. Who is logged in is asked of the session owner; the
// rest is the main dialog's state at the moment of asking.
#include "platform/PlayState.h"
#include "platform/SessionState.h"
#include "platform/ViewMode.h"

class CMainDialogState;

struct MenuState {
    // The accounts; null (or nobody logged in) means every permission word is 0.
    const ISessionState* pSession = nullptr;
    bool bJobRunning = false;
    bool bConnected = false;
    ViewMode nViewMode = VIEW_NONE;
    PlayState nPlayState = PLAY_STOPPED;
    bool bSearchRunning = false;
    bool bSearchView = false;
    bool bSearchHitsReady = false;
    // Some site of the connection tree has an event channel open.
    bool bAnyWatch = false;
    bool bAutoRepeat = true;
    bool bWatermark = true;
};

// The dialog's part of the state (session, hits and watch flags are the caller's).
MenuState MenuStateOf(const CMainDialogState& dlg);

// Whether the command may run now; commands without a rule are enabled.
bool enabled(int command, const MenuState& state);
// Check marks: Auto Repeat and Watermark. checkable() says which commands have one.
bool checkable(int command);
bool checked(int command, const MenuState& state);

// The user name that User Management asks for, besides the administrator flag.
constexpr const char* kAdminUserName = "admin";
