/*
 * Builds each start-up window on the stack, so it lives just as long as the call that runs it;
 * acceptance of the language dialog becomes true.
 */
#include "app/ui/StartupUi.h"

#include "app/ui/LanguageDlg.h"
#include "app/ui/MyPellamDlg.h"

CStartupUi::CStartupUi(CMyPellamApp& app, CMainDialogHooks hooks, std::function<void(CMyPellamDlg&)> prepare)
    : m_App(app), m_Hooks(hooks), m_fnPrepare(std::move(prepare)) {}

bool CStartupUi::RunLanguageDialog() {
    CLanguageDlg dlg(1, m_App);
    return dlg.exec() == QDialog::Accepted;
}

void CStartupUi::RunMainDialog() {
    CMyPellamDlg dlg(m_App, m_Hooks);
    if (m_fnPrepare) m_fnPrepare(dlg);
    dlg.DoModal();
}
