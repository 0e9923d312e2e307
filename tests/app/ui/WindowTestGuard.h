#pragma once
// What a main-window test changes of the process and must not leave behind:
// the threads' stop flag, the message-box handler and the wait after the
// splash (none while the guard lives). All are put back when it goes, also
// when the test fails half-way.
#include "uikit/MessageBox.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/ProcessGlobals.h"
#include "tests/common/ScopedReset.h"

class CWindowTestGuard {
public:
    CWindowTestGuard() { CMyPellamDlg::SetStartupWaitMs(0); }

private:
    CScopedReset m_StopFlag{[] { g_bThreadDestroy = false; }};
    CScopedReset m_MessageBoxes{[] { SetMessageBoxHandler({}); }};
    CScopedReset m_StartupWait{[] { CMyPellamDlg::SetStartupWaitMs(kStartupWaitMs); }};
    static constexpr int kStartupWaitMs = 2000;
};
