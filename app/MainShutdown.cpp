#include "app/MainShutdown.h"

#include <chrono>
#include <thread>

#include "platform/ProcessGlobals.h"
#include "platform/Trace.h"

CMainShutdown::CMainShutdown(CMainDialogState& state, const CMainDialogHooks& hooks, SleepFn sleep)
    : m_State(state), m_Hooks(hooks), m_fnSleep(std::move(sleep)) {
    if (!m_fnSleep) m_fnSleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void CMainShutdown::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    if (m_Hooks.pEvents) m_Hooks.pEvents->CloseAllWatchSockets();
    g_bThreadDestroy.store(true);
    m_fnSleep(1000);
    if (m_Hooks.pEvents) m_Hooks.pEvents->ExitEventThreads();
}

void CMainShutdown::AfterModalLoop() {
    if (m_bFinished) return;
    OnDestroy();
    m_bFinished = true;

    // The render thread reads the stream buffers: it goes first.
    if (m_Hooks.pRenderThread && m_Hooks.pRenderThread->IsCodecThreadRunning())
        m_Hooks.pRenderThread->KillCodecThread();
    if (m_Hooks.pStreams) {
        m_Hooks.pStreams->StopAllStreamClients();
        m_Hooks.pStreams->DeleteAllStreamClients();
    }
    m_State.m_nPlayState.store(PLAY_STOPPED);
    if (m_Hooks.pRecorded) {
        m_Hooks.pRecorded->DeleteReader();
        m_Hooks.pRecorded->ReleaseDvrDisks();
        m_Hooks.pRecorded->FreeHddIndex();
    }
    if (m_Hooks.pEvents) {
        m_Hooks.pEvents->DeleteWatchServer();
        m_Hooks.pEvents->DeletePopup();
    }

    // Only now, with no thread left, the files.
    bool loggedIn = m_State.m_bLoggedIn.load();
    if (m_Hooks.pAccounts && loggedIn && m_State.m_bAdminLoggedIn.load()) {
        if (!m_Hooks.pAccounts->SaveUserFile()) TRACE("user file not saved\n");
        if (!m_Hooks.pAccounts->SaveAddressFile()) TRACE("address book not saved\n");
    }
    if (m_Hooks.pAccounts && loggedIn) {
        // A session file that cannot be written is skipped; shut-down goes on.
        if (!m_Hooks.pAccounts->SaveSessionFile(m_State.m_strUserName)) TRACE("session file not saved\n");
    }
}
