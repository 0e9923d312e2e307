#pragma once
// The main dialog's shut-down order, without its window: two tables of named
// steps, run in order. Every worker thread is stopped and joined before
// anything they touch is saved or freed.
#include <functional>
#include <vector>

#include "app/MainDialogHooks.h"
#include "app/MainDialogState.h"

class CMainShutdown {
public:
    using SleepFn = std::function<void(int ms)>;
    struct Step {
        const char* name;
        std::function<void()> run;
    };

    // sleep: the pause after the stop flag is set (tests pass a recorder).
    CMainShutdown(CMainDialogState& state, const CMainDialogHooks& hooks, SleepFn sleep = {});

    // While the window goes away: event channels closed, the stop flag set,
    // a pause, then every event receive thread stopped and joined.
    void OnDestroy();

    // After the modal loop: render thread, stream clients, playback engine
    // and disk readers, event-watch server and popup; then the saves, gated
    // by who is logged in. Runs once; OnDestroy first when it has not run.
    void AfterModalLoop();

    // The steps of each, in their order (a step whose side is not part of
    // the build does nothing).
    std::vector<Step> DestroySteps();
    std::vector<Step> AfterModalLoopSteps();

private:
    CMainDialogState& m_State;
    CMainDialogHooks m_Hooks;
    SleepFn m_fnSleep;
    bool m_bDestroyed = false;
    bool m_bFinished = false;
};
