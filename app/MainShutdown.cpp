/*
 * Carries out shut-down as two lists of named steps, built on demand and run from front to back.
 * Each step is a small closure over the hooks, and it passes over a side whose pointer is null.
 * OnDestroy runs the first list, AfterModalLoop the second, and two flags keep either list from
 * running again. The flags are plain bools, so both calls belong on one thread.
 */
#include "app/MainShutdown.h"

#include <chrono>
#include <thread>

#include "platform/ProcessGlobals.h"
#include "platform/Trace.h"

// The hooks are copied, but the state is kept by reference and must outlive this object.
CMainShutdown::CMainShutdown(CMainDialogState& state, const CMainDialogHooks& hooks, SleepFn sleep)
    : m_State(state), m_Hooks(hooks), m_fnSleep(std::move(sleep)) {
    // Calling an empty std::function throws, so a missing sleep is replaced by a real one.
    if (!m_fnSleep) m_fnSleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// The Wait1000 step captures this, so the returned list must not outlive the object.
std::vector<CMainShutdown::Step> CMainShutdown::DestroySteps() {
    IEventServices* events = m_Hooks.pEvents;
    return {
        {"CloseAllWatchSockets",
         [events] {
             if (events) events->CloseAllWatchSockets();
         }},
        {"SetThreadDestroy", [] { g_bThreadDestroy.store(true); }},
        {"Wait1000", [this] { m_fnSleep(1000); }},
        {"ExitEventThreads",
         [events] {
             if (events) events->ExitEventThreads();
         }},
    };
}

std::vector<CMainShutdown::Step> CMainShutdown::AfterModalLoopSteps() {
    // h names the member m_Hooks, so closures that capture it by reference stay valid after this
    // function returns. loggedIn is a local and has to be captured by value.
    const CMainDialogHooks& h = m_Hooks;
    // Who is logged in is read before the saves, once every thread is gone.
    auto loggedIn = [&h] { return h.pSession && h.pSession->IsLoggedIn(); };
    return {
        // The render thread reads the stream buffers: it goes first.
        {"KillCodecThread",
         [&h] {
             if (h.pRenderThread && h.pRenderThread->IsCodecThreadRunning()) h.pRenderThread->KillCodecThread();
         }},
        {"StopAllStreamClients",
         [&h] {
             if (h.pStreams) h.pStreams->StopAllStreamClients();
         }},
        {"DeleteAllStreamClients",
         [&h] {
             if (h.pStreams) h.pStreams->DeleteAllStreamClients();
         }},
        {"DeleteReader",
         [this, &h] {
             // The state says stopped before the reader goes, and it is set even when there is no
             // recorded side.
             m_State.SetPlayState(PLAY_STOPPED);
             if (h.pRecorded) h.pRecorded->DeleteReader();
         }},
        {"ReleaseDvrDisks",
         [&h] {
             if (h.pRecorded) h.pRecorded->ReleaseDvrDisks();
         }},
        {"FreeHddIndex",
         [&h] {
             if (h.pRecorded) h.pRecorded->FreeHddIndex();
         }},
        {"DeleteWatchServer",
         [&h] {
             if (h.pEvents) h.pEvents->DeleteWatchServer();
         }},
        {"DeletePopup",
         [&h] {
             if (h.pEvents) h.pEvents->DeletePopup();
         }},
        // Only now, with no thread left, the files.
        {"SaveAdminFiles",
         [&h, loggedIn] {
             // loggedIn() is false for a null session, so pSession can be dereferenced after it.
             // The two saves are independent: if the user file fails, the address book is still
             // tried.
             if (!h.pAccounts || !loggedIn() || !h.pSession->IsAdminLoggedIn()) return;
             if (!h.pAccounts->SaveUserFile()) TRACE("user file not saved\n");
             if (!h.pAccounts->SaveAddressFile()) TRACE("address book not saved\n");
         }},
        {"SaveSessionFile",
         [&h, loggedIn] {
             // Any logged-in user gets a session file, not just an administrator.
             if (!h.pAccounts || !loggedIn()) return;
             // A session file that cannot be written is skipped; shut-down goes on.
             if (!h.pAccounts->SaveSessionFile(h.pSession->GetUserName())) TRACE("session file not saved\n");
         }},
    };
}

void CMainShutdown::OnDestroy() {
    if (m_bDestroyed) return;
    // Set before the steps run, so a call made from inside a step returns at once.
    m_bDestroyed = true;
    for (const Step& step : DestroySteps()) step.run();
}

void CMainShutdown::AfterModalLoop() {
    if (m_bFinished) return;
    OnDestroy();
    m_bFinished = true;
    for (const Step& step : AfterModalLoopSteps()) step.run();
}
