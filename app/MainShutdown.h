#pragma once
// The main dialog's shut-down order, without its window. Every worker thread
// is stopped and joined before anything they touch is saved or freed.
#include <functional>

#include "app/MainDialogHooks.h"
#include "app/MainDialogState.h"

class CMainShutdown {
public:
    using SleepFn = std::function<void(int ms)>;

    // sleep: the pause after the stop flag is set (tests pass a recorder).
    CMainShutdown(CMainDialogState& state, const CMainDialogHooks& hooks, SleepFn sleep = {});

    // While the window goes away: event channels closed, the stop flag set,
    // a pause, then every event receive thread stopped and joined.
    void OnDestroy();

    // After the modal loop: render thread, stream clients, playback engine
    // and disk readers, event-watch server and popup; then the saves, gated
    // by who is logged in. Runs once; OnDestroy first when it has not run.
    void AfterModalLoop();

private:
    CMainDialogState& m_State;
    CMainDialogHooks m_Hooks;
    SleepFn m_fnSleep;
    bool m_bDestroyed = false;
    bool m_bFinished = false;
};
