#pragma once
// The address book, the operator accounts, the connection tree and the site
// permission table, with log-in and log-out. The main dialog holds one and
// hands it to the pages and dialogs that read or edit these; everything here
// runs on the user-interface thread. It is the one owner of the log-in state
// (ISessionState) and tells its listeners whenever that changes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "addressbook/AccountHooks.h"
#include "addressbook/ConnSite.h"
#include "addressbook/Limits.h"
#include "addressbook/SiteInfo.h"
#include "addressbook/SitePermissions.h"
#include "addressbook/UnitInfo.h"
#include "addressbook/UserRec.h"
#include "platform/SessionState.h"

class CSettingsStore;

class CAddressBook : public ISessionState {
public:
    // Files are kept in dataDir, settings in store (both outlive this object).
    CAddressBook(std::string dataDir, CSettingsStore& store);
    // The program's data folder and settings.
    CAddressBook();
    CAddressBook(const CAddressBook&) = delete;
    CAddressBook& operator=(const CAddressBook&) = delete;

    void SetHooks(IAccountHooks* pHooks);
    IAccountHooks& Hooks() { return *m_pHooks; }
    CSettingsStore& Settings() { return m_Settings; }
    const std::string& DataDir() const { return m_strDataDir; }

    // File names in the data folder.
    std::string AddressBookPath(const std::string& name) const;  // "<name>ar.bin"
    std::string SiteStatePath(const std::string& name) const;    // "<name>_site.dat"
    std::string UserFilePath() const;                            // "user.bin"

    // Address book. LoadFile with an empty path loads the administrator's book.
    void LoadFile(const std::string& userName, const std::string& path);
    // False (with a message) when nothing was written: the name is not a safe
    // file name, the book is beyond the file's limits, the file could not be
    // written, or the file there exists but cannot be read (it is kept).
    bool SaveAddressFile();
    // Loads a book chosen by the operator and re-reads the session file of its
    // name. Who is logged in and with which rights does not change.
    bool LoadOtherAddressFile(const std::string& path);
    // The next index for a unit added in the Unit dialog.
    int32_t NextUniqueIndex() { return ++g_nLastUniqueIndex; }

    // Accounts.
    void LoadUserFile();
    bool SaveUserFile();
    int Login(const std::string& name, const std::string& password);
    // The Login dialog ended without a log-in: nobody is logged in.
    void CancelLogin();
    // The Log In command while somebody is logged in: LogoutSteps in order.
    void Logout();
    struct LogoutStep {
        const char* name;
        std::function<void()> run;
    };
    std::vector<LogoutStep> LogoutSteps();
    // Appends an account; password is the typed text and is stored hashed. False
    // when the list is full or the name is not a safe file name.
    bool AddUser(UserRec rec);
    int FindUser(const std::string& name) const;
    int CheckCredentials(const std::string& name, const std::string& password) const;
    bool CheckAdminPassword(const std::string& password) const;
    void SetPassword(const std::string& name, const std::string& newPassword);
    // Removes a user and his permission column.
    bool DeleteUser(int index);

    // ISessionState
    bool IsLoggedIn() const override { return m_bLoggedIn; }
    bool IsAdminLoggedIn() const override { return m_bAdminLoggedIn; }
    std::string GetUserName() const override { return m_strUserName; }
    int GetClientPermission() const override { return m_nClientPermission; }
    int GetUnitPermission() const override { return m_nUnitPermission; }
    int GetUserIndex() const override { return m_nUserIndex; }
    void AddSessionListener(ISessionListener* pListener) override;
    void RemoveSessionListener(ISessionListener* pListener) override;
    // Gate of every administrator command: the account, never the current name.
    bool CanAdminister() const { return m_bAdminLoggedIn && m_bLoggedIn; }
    std::string DefaultAdminPassword() const;

    // Connection tree and session file.
    void LoadSiteFile();
    bool SaveSiteFile();
    void SyncConnectionTree();
    void SyncSiteUnits(ConnSite& site, const SiteInfo& info) const;
    // Position in m_UnitRecArray of the unit a link names (the last match), or -1.
    int FindUnitForLink(const std::string& host, int32_t port) const;
    // Removes a site from the address book and the tree; the permission rows
    // and last-connected indexes of the later sites move with them.
    void RemoveSite(int index);

    // Site permissions.
    void LoadUserPermissions();
    int GetUserPermissionIndex() const { return m_bAdminLoggedIn ? ADMIN_USER_INDEX : m_nUserIndex; }
    int GetSitePermission(int site, int user) const;
    bool IsSiteAllowed(int site) const override { return GetSitePermission(site, GetUserPermissionIndex()) != 0; }
    // Called after the user was removed from m_UserRecArray.
    void DeleteUserPermissions(int index);

    // "Last Connected Site" of the current user name, -1 for none.
    int GetLastConnectedSite() const;
    void SetLastConnectedSite(int site);

    // Address book.
    std::vector<UnitInfo> m_UnitRecArray;
    std::vector<SiteInfo> m_SiteRecArray;
    int32_t g_nLastUniqueIndex = 0;
    // Connection tree.
    std::vector<ConnSite> m_ConnSiteArray;
    // Accounts.
    std::vector<UserRec> m_UserRecArray;
    std::string m_strAdminName;
    std::string m_strAdminPassword;  // stored form
    uint32_t m_nUserFileVersion = 0;
    bool m_bLoggedIn = false;
    bool m_bAdminLoggedIn = false;
    std::string m_strUserName;   // names the book and the session file
    std::string m_strLoginName;  // the account that logged in
    int32_t m_nClientPermission = 0;
    int32_t m_nUnitPermission = 0;
    int m_nUserIndex = -1;
    SitePermissionTable m_SitePermission = {};

private:
    void Refuse(uint32_t id, const std::vector<std::string>& args = {});
    void NotifySessionChanged();

    std::string m_strDataDir;
    CSettingsStore& m_Settings;
    CNoAccountHooks m_NoHooks;
    IAccountHooks* m_pHooks = &m_NoHooks;
    std::vector<ISessionListener*> m_SessionListeners;
    bool m_bUserFileLoaded = false;
    bool m_bBookRefused = false;    // the last LoadFile refused the book
    bool m_bKeepSiteFile = false;   // the session file was not loaded: never overwrite it
};
