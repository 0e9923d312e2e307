#pragma once
// The windows of start-up: the Language dialog and the main dialog.
#include "app/MainDialogHooks.h"
#include "app/MyPellamApp.h"

class CMyPellamDlg;

class CStartupUi : public IStartupUi {
public:
    // prepare: called with the main dialog before it runs, for the
    // subsystems to plug in their pages, screen and handlers.
    CStartupUi(CMyPellamApp& app, CMainDialogHooks hooks, std::function<void(CMyPellamDlg&)> prepare = {});

    bool RunLanguageDialog() override;
    void RunMainDialog() override;

private:
    CMyPellamApp& m_App;
    CMainDialogHooks m_Hooks;
    std::function<void(CMyPellamDlg&)> m_fnPrepare;
};
