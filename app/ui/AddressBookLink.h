#pragma once
// Joins the accounts and the address book (CAddressBook) to the main dialog:
// its user, address-book and session file services, the start-up Login
// dialog, the Log In / Log Out command, and the log-out steps that belong to
// the other subsystems. The log-in state stays the address book's: the link
// listens to it and names the Log In command after it.
#include "addressbook/AccountHooks.h"
#include "addressbook/AddressBook.h"
#include "app/AccountServices.h"
#include "platform/CommandIds.h"
#include "platform/SessionState.h"

class CMyPellamDlg;
class QAction;

class CAddressBookLink : public IAccountServices, public IAccountHooks, public ISessionListener {
public:
    explicit CAddressBookLink(CAddressBook& book);
    ~CAddressBookLink() override;

    // Before the dialog initialises: takes over its Login dialog.
    void Attach(CMyPellamDlg& dlg);
    CAddressBook& Book() { return m_Book; }

    // Runs the Login dialog; true when somebody logged in.
    bool RunLoginDialog(CMyPellamDlg& dlg);
    // File menu "Log In" (32777): the Login dialog, or the log-out.
    void OnLogIn();
    // ISessionListener: the Log In command is named after who is logged in.
    void OnSessionChanged() override;

    // IAccountServices
    ISessionState* Session() override { return &m_Book; }
    void LoadUserFile() override;
    bool SaveUserFile() override;
    bool SaveAddressFile() override;
    bool SaveSessionFile(const std::string& userName) override;

    // IAccountHooks
    void ShowMessage(int id, const std::vector<std::string>& args) override;
    void UpdateControlPanel(bool bPtz) override;
    void GrayAdminCommands() override;
    std::string FullPath() override;
    void StartupAutoConnect() override;
    void RewatchUnits() override;
    void RebuildLiveTree() override;
    void RebuildPlaybackTree() override;
    void CloseAllWatchSockets() override;
    void StopView() override;
    void CloseLocalFile() override;
    void CloseAllLiveStreams() override;
    bool IsJobRunning() override;
    void CancelReaderJob() override;
    void DeleteReader() override;
    void ClearPlayFile() override;
    void RebuildMediaTree() override;
    void ListBackupFolder() override;
    void FreeHddIndex() override;
    void ReleaseDvrDisks() override;
    void PostStartupLogin() override;

private:
    // The File menu's Log In item, first of its popup, once the menu exists.
    QAction* LogInCommand();

    CAddressBook& m_Book;
    CMyPellamDlg* m_pDlg = nullptr;
};
