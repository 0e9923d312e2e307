/*
 * Loads, edits and saves the address book, the accounts and each user's session file, and runs
 * log-in and log-out over them. Login checks the password, sets the permission words, tells the
 * listeners, then loads the book and lastly the session file, because the saved masks are applied
 * to a connection tree built from the book. Site positions tie the book, the tree, the permission
 * table and the last connected site together, so removing a site has to shift all of them. A file
 * that could not be read sets a flag that blocks a later save over it.
 */
#include "addressbook/AddressBook.h"

#include <algorithm>

#include "addressbook/AccountMessages.h"
#include "addressbook/AddressBookFile.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/SiteStateFile.h"
#include "addressbook/UserFile.h"
#include "addressbook/UserName.h"
#include "platform/DataFiles.h"
#include "platform/Messages.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"
#include "platform/Trace.h"

namespace {
constexpr const char USER_SET[] = "User Set";
constexpr const char DEFAULT_ADMIN_PASSWORD_KEY[] = "Default Admin Password";
constexpr const char DEFAULT_ADMIN_PASSWORD[] = "2580";
constexpr const char LAST_SITE_SECTION[] = "Last Connected Site";
// Largest session file that LoadSiteFile reads: 1 << 20 is 1,048,576 bytes.
constexpr size_t MAX_SITE_STATE_FILE = 1u << 20;

// Only '/' separates: "/data/bobar.bin" gives "bobar.bin", a path without a slash comes back
// whole, and one that ends in a slash gives an empty name.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void CNoAccountHooks::PostStartupLogin() {
    PostToMainDialog(WM_STARTUP_LOGIN);
}

CAddressBook::CAddressBook(std::string dataDir, CSettingsStore& store)
    : m_strDataDir(std::move(dataDir)), m_Settings(store) {}

CAddressBook::CAddressBook() : CAddressBook(DataDirectory(), CSettingsStore::App()) {}

// Null selects the built-in hooks that do almost nothing, so m_pHooks is never null and its
// callers need no test. The hooks are not owned and must outlive their use here.
void CAddressBook::SetHooks(IAccountHooks* pHooks) {
    m_pHooks = pHooks ? pHooks : &m_NoHooks;
}

// Null and a listener already in the list are ignored, so each listener is told once per change
// and one removal is enough.
void CAddressBook::AddSessionListener(ISessionListener* pListener) {
    if (pListener &&
        std::find(m_SessionListeners.begin(), m_SessionListeners.end(), pListener) == m_SessionListeners.end())
        m_SessionListeners.push_back(pListener);
}

void CAddressBook::RemoveSessionListener(ISessionListener* pListener) {
    std::erase(m_SessionListeners, pListener);
}

void CAddressBook::NotifySessionChanged() {
    // A listener may remove itself while it is told.
    const std::vector<ISessionListener*> listeners = m_SessionListeners;
    // The loop walks the copy but looks each listener up in the live list first: one removed by an
    // earlier listener is skipped, and one added meanwhile waits for the next change.
    for (ISessionListener* l : listeners)
        if (std::find(m_SessionListeners.begin(), m_SessionListeners.end(), l) != m_SessionListeners.end())
            l->OnSessionChanged();
}

std::string CAddressBook::AddressBookPath(const std::string& name) const {
    return JoinPath(m_strDataDir, name + "ar.bin");
}
std::string CAddressBook::SiteStatePath(const std::string& name) const {
    return JoinPath(m_strDataDir, name + "_site.dat");
}
std::string CAddressBook::UserFilePath() const {
    return JoinPath(m_strDataDir, "user.bin");
}

// The trace gets the finished text, while the hooks get the id and the arguments and do their own
// formatting.
void CAddressBook::Refuse(uint32_t id, const std::vector<std::string>& args) {
    TRACE("addressbook: %s\n", FormatPlainText(CStringTable::Current().LoadString(id), args).c_str());
    m_pHooks->ShowMessage(static_cast<int>(id), args);
}

// ---- Address book ----

void CAddressBook::LoadFile(const std::string& userName, const std::string& path) {
    // An empty name keeps the current one. Login passes two empty strings, so an ordinary user
    // works on the administrator's book while m_strUserName still names his own session file.
    if (!userName.empty()) m_strUserName = userName;
    std::string file = path;
    bool ok = true;
    m_bBookRefused = false;
    if (file.empty()) {
        // The administrator's name becomes part of a file name, so it is checked first. A refusal
        // empties the lists, so that units of an earlier book do not stay on show.
        if (IsSafeUserName(m_strAdminName)) {
            file = AddressBookPath(m_strAdminName);
        } else {
            m_UnitRecArray.clear();
            m_SiteRecArray.clear();
            Refuse(IDS_BOOK_ADMIN_NAME_UNUSABLE);
            ok = false;
            m_bBookRefused = true;
        }
    }
    // A directory with this name counts as existing too, so it takes the reading branch and is not
    // mistaken for a missing book.
    if (ok && !FileExists(file) && !DirectoryExists(file)) {
        // A new book starts as an empty file; the lists keep what they hold.
        std::string error;
        if (!WriteFileAtomic(file, nullptr, 0, &error))
            TRACE("addressbook: cannot create %s: %s\n", file.c_str(), error.c_str());
    } else if (ok) {
        m_UnitRecArray.clear();
        m_SiteRecArray.clear();
        std::vector<uint8_t> bytes;
        std::string error;
        AddressBookData book;
        // The lists are already empty here, so a failed read or parse leaves an empty book.
        // m_bBookRefused then tells LoadSiteFile to protect the session file that belongs to the
        // real one. The limit is 64 MiB.
        if (!ReadWholeFile(file, bytes, 64u << 20, &error)) {
            m_bBookRefused = true;
            Refuse(IDS_BOOK_UNREADABLE, {file, error});
        } else if (!ParseAddressBook(bytes, book, error)) {
            m_bBookRefused = true;
            Refuse(IDS_BOOK_UNLOADABLE, {file, error});
        } else {
            if (book.droppedLinks) TRACE("addressbook: %d site links name no unit\n", book.droppedLinks);
            m_UnitRecArray = std::move(book.units);
            m_SiteRecArray = std::move(book.sites);
            // NextUniqueIndex adds one before it returns, so a last unit with index 41 makes the
            // next new unit 42. An empty book leaves the counter where it was.
            if (!m_UnitRecArray.empty()) g_nLastUniqueIndex = m_UnitRecArray.back().uniqueIden;
        }
    }
    // Reached on every path, also after a refusal. The pan/tilt/zoom bit is that of the logged-in
    // account, which is why Login sets the permission words before it calls LoadFile.
    m_pHooks->UpdateControlPanel((m_nUnitPermission & UNIT_PERM_PTZ) != 0);
    LoadUserPermissions();
}

// All checks come before the write, so a refusal leaves the file on disk as it was. The target
// follows m_strUserName, which LoadOtherAddressFile may have changed since the log-in.
bool CAddressBook::SaveAddressFile() {
    if (!IsSafeUserName(m_strUserName)) {
        Refuse(IDS_BOOK_NAME_UNUSABLE, {m_strUserName});
        return false;
    }
    if (m_SiteRecArray.size() > static_cast<size_t>(MAX_SITES)) {
        Refuse(IDS_BOOK_TOO_MANY_SITES, {std::to_string(MAX_SITES)});
        return false;
    }
    for (const SiteInfo& s : m_SiteRecArray) {
        if (s.unitAddresses.size() > static_cast<size_t>(MAX_UNITS_PER_SITE)) {
            Refuse(IDS_BOOK_TOO_MANY_UNITS, {s.name, std::to_string(MAX_UNITS_PER_SITE)});
            return false;
        }
    }
    std::string file = AddressBookPath(m_strUserName);
    if (FileExists(file) || DirectoryExists(file)) {
        // A book that cannot be read may still be someone's only copy.
        std::vector<uint8_t> bytes;
        AddressBookData old;
        std::string error;
        // The old content is parsed only to prove that it is readable, and is then dropped; the
        // write below replaces the whole file from the lists in memory.
        if (!ReadWholeFile(file, bytes, 64u << 20, &error) || !ParseAddressBook(bytes, old, error)) {
            Refuse(IDS_BOOK_OLD_UNREADABLE, {file, error});
            return false;
        }
    }
    std::string error;
    if (!WriteFileAtomic(file, BuildAddressBook(m_pHooks->FullPath(), m_UnitRecArray, m_SiteRecArray), &error)) {
        Refuse(IDS_BOOK_SAVE_FAILED, {file, error});
        return false;
    }
    return true;
}

bool CAddressBook::LoadOtherAddressFile(const std::string& path) {
    if (!m_bLoggedIn) return false;
    std::string base = BaseName(path);
    // Cuts the six characters of "ar.bin": "bobar.bin" has 9, so the first 3 give "bob". A name of
    // six characters or fewer gives an empty string, and LoadFile then keeps the current user
    // name.
    std::string name = base.size() > 6 ? base.substr(0, base.size() - 6) : std::string();
    if (!name.empty() && !IsSafeUserName(name)) {
        Refuse(IDS_BOOK_OTHER_NAME_UNUSABLE, {base});
        return false;
    }
    // LoadFile has to run first: it sets the user name that picks the session file and fills the
    // lists from which LoadSiteFile builds the tree.
    LoadFile(name, path);
    LoadSiteFile();
    return true;
}

// ---- Accounts ----

std::string CAddressBook::DefaultAdminPassword() const {
    std::string pw = m_Settings.GetProfileString(USER_SET, DEFAULT_ADMIN_PASSWORD_KEY, DEFAULT_ADMIN_PASSWORD);
    // A setting that is present but empty also falls back to the built-in value, so the first
    // account is not created with an empty password.
    return pw.empty() ? DEFAULT_ADMIN_PASSWORD : pw;
}

// Everything is cleared first and m_bUserFileLoaded is set only on success. After a failure no
// account is left for Login to match, and SaveUserFile refuses to write.
void CAddressBook::LoadUserFile() {
    m_bUserFileLoaded = false;
    m_UserRecArray.clear();
    m_strAdminName.clear();
    m_strAdminPassword.clear();
    const std::string file = UserFilePath();
    if (!FileExists(file) && !DirectoryExists(file)) {
        std::string hash = HashPassword(DefaultAdminPassword());
        if (hash.empty()) {
            Refuse(IDS_ADMIN_HASH_FAILED);
            return;
        }
        std::string error;
        // A failed write is only traced. The account still exists in memory and counts as loaded,
        // so a later SaveUserFile can create the file.
        if (!WriteFileAtomic(file, BuildNewUserFile("admin", hash), &error))
            TRACE("addressbook: cannot create %s: %s\n", file.c_str(), error.c_str());
        m_nUserFileVersion = USER_FILE_VERSION;
        m_strAdminName = "admin";
        m_strAdminPassword = hash;
        m_bUserFileLoaded = true;
        return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    UserFileData data;
    // Nobody logs in until the file is readable.
    if (!ReadWholeFile(file, bytes, 1u << 20, &error) || !ParseUserFile(bytes, data, error)) {
        Refuse(IDS_USER_FILE_UNLOADABLE, {file, error});
        return;
    }
    // Keeps the version that was read; SaveUserFile raises it once the file has been rewritten in
    // the current format.
    m_nUserFileVersion = data.version;
    m_strAdminName = std::move(data.adminName);
    m_strAdminPassword = std::move(data.adminPassword);
    m_UserRecArray = std::move(data.users);
    m_bUserFileLoaded = true;
}

bool CAddressBook::SaveUserFile() {
    // Never replace a file whose accounts were not read.
    if (!m_bUserFileLoaded) return false;
    // Accounts from an older file get their hash now; the text then leaves the file.
    std::string upgraded = UpgradePassword(m_strAdminPassword);
    // An empty result means there is nothing to replace, and the stored form stays as it is. The
    // same holds for each user below.
    if (!upgraded.empty()) m_strAdminPassword = upgraded;
    for (UserRec& u : m_UserRecArray) {
        upgraded = UpgradePassword(u.password);
        if (!upgraded.empty()) u.password = upgraded;
    }
    UserFileData data;
    data.adminName = m_strAdminName;
    data.adminPassword = m_strAdminPassword;
    data.users = m_UserRecArray;
    std::string error;
    if (!WriteFileAtomic(UserFilePath(), BuildUserFile(data), &error)) {
        TRACE("addressbook: cannot save the user file: %s\n", error.c_str());
        return false;
    }
    m_nUserFileVersion = USER_FILE_VERSION;
    return true;
}

// Both flags drop before the check, so a failed attempt also ends an earlier log-in, and the
// listeners are told in either case. Returns 1 on success and 0 on failure.
int CAddressBook::Login(const std::string& name, const std::string& password) {
    m_bAdminLoggedIn = false;
    m_bLoggedIn = false;
    bool ok = false;
    if (IsSafeUserName(name)) {
        // The administrator's name is compared first and does not fall through: with a wrong
        // password, a user record of the same name is not tried.
        if (!m_strAdminName.empty() && name == m_strAdminName) {
            if (VerifyPassword(m_strAdminPassword, password)) {
                // -1 sets every permission bit. m_nUserIndex is left alone, because
                // GetUserPermissionIndex answers ADMIN_USER_INDEX while the administrator flag is
                // set.
                m_nUnitPermission = -1;
                m_nClientPermission = -1;
                m_bAdminLoggedIn = true;
                ok = true;
            }
        } else {
            for (size_t i = 0; i < m_UserRecArray.size(); ++i) {
                const UserRec& u = m_UserRecArray[i];
                if (u.name == name && VerifyPassword(u.password, password)) {
                    m_nClientPermission = u.clientPermission;
                    m_nUnitPermission = u.unitPermission;
                    // The position in the list is also the user's column in the permission table,
                    // so it holds only as long as no earlier user is deleted.
                    m_nUserIndex = static_cast<int>(i);
                    ok = true;
                    break;
                }
            }
        }
    }
    if (!ok) {
        NotifySessionChanged();
        m_pHooks->ShowMessage(IDS_LOGIN_FAILED, {});
        return 0;
    }
    m_bLoggedIn = true;
    m_strUserName = name;
    m_strLoginName = name;
    // Listeners hear of the log-in before the book is loaded. They can rely on the name, the flags
    // and the permissions here, but not on the unit and site lists.
    NotifySessionChanged();
    LoadFile("", "");
    LoadSiteFile();
    // Comes last because it works on watched units and the last site, which exist only once the
    // tree is built and the session file applied.
    m_pHooks->StartupAutoConnect();
    return 1;
}

// Only the two flags change; the names and permission words keep their values, so callers must
// test the flags and not the name.
void CAddressBook::CancelLogin() {
    m_bLoggedIn = false;
    m_bAdminLoggedIn = false;
    NotifySessionChanged();
}

// Returns the steps as a list so that their order can be seen and run one at a time. The functions
// hold this object and the hooks set at the time of the call, so both must still exist when they
// run. Both saving steps must come before ForgetLogin, which clears the name and the flag they
// depend on, and before EmptyAddressBook, which would leave them empty lists to write.
std::vector<CAddressBook::LogoutStep> CAddressBook::LogoutSteps() {
    IAccountHooks& h = *m_pHooks;
    return {
        {"CloseAllWatchSockets", [&h] { h.CloseAllWatchSockets(); }},
        {"SaveSessionFile",
         [this] {
             // A session file that cannot be written does not stop the log-out.
             if (!SaveSiteFile()) TRACE("addressbook: the session file was not written\n");
         }},
        {"StopView", [&h] { h.StopView(); }},
        {"CloseLocalFile", [&h] { h.CloseLocalFile(); }},
        {"CloseAllLiveStreams", [&h] { h.CloseAllLiveStreams(); }},
        {"CancelReaderJob",
         [&h] {
             if (h.IsJobRunning()) h.CancelReaderJob();
         }},
        {"DeleteReader", [&h] { h.DeleteReader(); }},
        {"UpdateControlPanel", [&h] { h.UpdateControlPanel(false); }},
        {"SaveAdminFiles",
         [this] {
             // Only an administrator's session writes the accounts and the book. The results are
             // not looked at, so a failed save does not hold up the log-out.
             if (m_bAdminLoggedIn) {
                 SaveUserFile();
                 SaveAddressFile();
             }
         }},
        {"ForgetLogin",
         [this, &h] {
             // State is cleared before the listeners are told, so they already see nobody logged
             // in, no name and no permissions.
             m_bAdminLoggedIn = false;
             m_bLoggedIn = false;
             h.ClearPlayFile();
             m_strUserName.clear();
             m_strLoginName.clear();
             m_nClientPermission = 0;
             m_nUnitPermission = 0;
             NotifySessionChanged();
         }},
        {"EmptyAddressBook",
         [this] {
             m_UnitRecArray.clear();
             m_SiteRecArray.clear();
             m_ConnSiteArray.clear();
         }},
        {"RebuildTrees",
         [&h] {
             // Runs after the lists were emptied, so the trees are rebuilt without the sites of
             // the user who left.
             h.RebuildLiveTree();
             h.RebuildPlaybackTree();
             h.RebuildMediaTree();
         }},
        {"FreeHddIndex", [&h] { h.FreeHddIndex(); }},
        {"ReleaseDvrDisks", [&h] { h.ReleaseDvrDisks(); }},
        {"PostStartupLogin", [&h] { h.PostStartupLogin(); }},
    };
}

void CAddressBook::Logout() {
    for (const LogoutStep& step : LogoutSteps()) step.run();
}

// The typed password is replaced by its hash before the record enters the list. Duplicate names
// are not looked for here: the caller asks FindUser first. The account stays in memory until
// SaveUserFile runs.
bool CAddressBook::AddUser(UserRec rec) {
    if (m_UserRecArray.size() >= static_cast<size_t>(MAX_USERS) || !IsSafeUserName(rec.name)) return false;
    std::string hash = HashPassword(rec.password);
    if (hash.empty()) return false;
    rec.password = std::move(hash);
    m_UserRecArray.push_back(std::move(rec));
    return true;
}

// Answers 1 or 0, not a position. The administrator is not in this list, so callers compare that
// name themselves.
int CAddressBook::FindUser(const std::string& name) const {
    for (const UserRec& u : m_UserRecArray)
        if (u.name == name) return 1;
    return 0;
}

// Tests a name and password without touching the log-in state, unlike Login.
int CAddressBook::CheckCredentials(const std::string& name, const std::string& password) const {
    if (!m_strAdminName.empty() && name == m_strAdminName && VerifyPassword(m_strAdminPassword, password)) return 1;
    for (const UserRec& u : m_UserRecArray)
        if (u.name == name && VerifyPassword(u.password, password)) return 1;
    return 0;
}

bool CAddressBook::CheckAdminPassword(const std::string& password) const {
    // With no accounts loaded the stored password is empty, and every attempt is refused before
    // VerifyPassword is asked.
    return !m_strAdminPassword.empty() && VerifyPassword(m_strAdminPassword, password);
}

// The hash is made first, so a failure leaves the old password in force. A name that matches
// nobody changes nothing, and the new hash reaches the disk only with SaveUserFile.
void CAddressBook::SetPassword(const std::string& name, const std::string& newPassword) {
    std::string hash = HashPassword(newPassword);
    if (hash.empty()) {
        Refuse(IDS_PASSWORD_HASH_FAILED);
        return;
    }
    if (name == m_strAdminName) m_strAdminPassword = hash;
    for (UserRec& u : m_UserRecArray) {
        if (u.name == name) {
            u.password = hash;
            break;
        }
    }
}

bool CAddressBook::DeleteUser(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_UserRecArray.size()) return false;
    // The record goes first, because DeleteUserPermissions works out the old number of users from
    // the shortened list.
    m_UserRecArray.erase(m_UserRecArray.begin() + index);
    DeleteUserPermissions(index);
    return true;
}

// ---- Connection tree and session file ----

int CAddressBook::FindUnitForLink(const std::string& host, int32_t port) const {
    // Counts down without letting the unsigned index wrap: with 3 units k is 2, 1, 0 in the body,
    // and the test then fails at 0. The first hit is therefore the last match.
    for (size_t k = m_UnitRecArray.size(); k-- > 0;)
        if (m_UnitRecArray[k].address == host && m_UnitRecArray[k].port == port) return static_cast<int>(k);
    return -1;
}

void CAddressBook::SyncSiteUnits(ConnSite& site, const SiteInfo& info) const {
    // Units follow the site's link order, so that link j and unit j of the site
    // are the same unit; entries keep their masks and flags by host and port.
    std::vector<ConnUnit> old = std::move(site.units);
    // Marks the old entries already taken. Two links with the same host and port then get two
    // different entries, and an entry that was moved from is not used again.
    std::vector<bool> used(old.size(), false);
    site.units.clear();
    // Hosts and ports are parallel lists; if their lengths differ, only the pairs that are
    // complete are used.
    size_t n = std::min(info.unitAddresses.size(), info.unitPorts.size());
    for (size_t j = 0; j < n; ++j) {
        const std::string& host = info.unitAddresses[j];
        int32_t port = info.unitPorts[j];
        int k = FindUnitForLink(host, port);
        if (k < 0) continue;  // never build an entry from another unit's data
        const UnitInfo& unit = m_UnitRecArray[k];
        ConnUnit entry;
        bool found = false;
        for (size_t i = 0; i < old.size(); ++i) {
            if (!used[i] && old[i].host == host && old[i].port == port) {
                used[i] = true;
                entry = std::move(old[i]);
                found = true;
                break;
            }
        }
        if (!found) {
            entry.host = host;
            entry.port = port;
        }
        // Copied from the book for kept entries as well, so edits to a unit show up here.
        // bookIndex in particular has to be renewed, since positions move when a unit is deleted.
        entry.name = unit.unitDesc;
        entry.uniqueIden = unit.uniqueIden;
        entry.unitId = unit.unitId;
        entry.unitPassword = unit.unitPassword;
        entry.bookIndex = k;
        entry.watchOption = unit.watchOption;
        entry.connectOption = unit.connectOption;
        entry.alarmOption = unit.alarmOption;
        site.units.push_back(std::move(entry));
    }
}

void CAddressBook::SyncConnectionTree() {
    // Sites follow the address book's order: a site's tree position, its
    // permission row and its place in the session file stay the same site.
    std::vector<ConnSite> old = std::move(m_ConnSiteArray);
    std::vector<bool> used(old.size(), false);
    m_ConnSiteArray.clear();
    for (const SiteInfo& info : m_SiteRecArray) {
        ConnSite site;
        bool found = false;
        for (size_t i = 0; i < old.size(); ++i) {
            // Sites are matched by name, so a renamed site starts with fresh entries and loses its
            // masks. Sites with equal names are paired in order, each old one once, and old sites
            // without a match are dropped.
            if (!used[i] && old[i].name == info.name) {
                used[i] = true;
                site = std::move(old[i]);
                found = true;
                break;
            }
        }
        if (!found) site.name = info.name;
        SyncSiteUnits(site, info);
        m_ConnSiteArray.push_back(std::move(site));
    }
    // The number of sites to read is the size of the tree, so this has to follow the rebuild.
    LoadUserPermissions();
}

void CAddressBook::LoadSiteFile() {
    if (!IsAdminLoggedIn()) m_pHooks->GrayAdminCommands();
    // The tree must match the book before the session file is applied, because ApplySiteStateFile
    // works on the entries in m_ConnSiteArray.
    SyncConnectionTree();
    m_pHooks->RebuildLiveTree();
    // Masks saved against a refused book, or a file that cannot be read, are
    // still the user's: they are kept until a load succeeds.
    m_bKeepSiteFile = m_bBookRefused;
    if (IsSafeUserName(m_strUserName)) {
        std::string file = SiteStatePath(m_strUserName);
        std::vector<uint8_t> bytes;
        std::string error;
        if (FileExists(file) || DirectoryExists(file)) {
            if (!ReadWholeFile(file, bytes, MAX_SITE_STATE_FILE, &error)) {
                TRACE("addressbook: session file %s not read (%s); it is kept\n", file.c_str(), error.c_str());
                // From here on SaveSiteFile refuses for this user, until another LoadSiteFile
                // resets the flag.
                m_bKeepSiteFile = true;
            } else {
                ApplySiteStateFile(bytes, m_ConnSiteArray, (m_nClientPermission & CLIENT_PERM_DOWNLOAD) != 0);
            }
        }
    }
    // Built after the session file was applied, so the tree can show the restored state.
    m_pHooks->RebuildPlaybackTree();
    m_pHooks->ListBackupFolder();
}

bool CAddressBook::SaveSiteFile() {
    // After a refused book the tree is empty, and writing it would wipe the masks saved for the
    // real one. The flag turns that save into a plain false.
    if (!IsSafeUserName(m_strUserName) || m_bKeepSiteFile) return false;
    std::string error;
    if (!WriteFileAtomic(SiteStatePath(m_strUserName), BuildSiteStateFile(m_ConnSiteArray), &error)) {
        TRACE("addressbook: cannot save the session file: %s\n", error.c_str());
        return false;
    }
    return true;
}

void CAddressBook::RemoveSite(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_SiteRecArray.size()) return;
    m_SiteRecArray.erase(m_SiteRecArray.begin() + index);
    // The tree follows the book's order, so the same index names the same site. The size is tested
    // because the tree can be shorter than the book until the next SyncConnectionTree.
    if (static_cast<size_t>(index) < m_ConnSiteArray.size()) m_ConnSiteArray.erase(m_ConnSiteArray.begin() + index);
    RemoveSitePermissionRow(m_Settings, index);
    // The last live site of every account is an index too.
    std::vector<std::string> names{m_strAdminName};
    // The stored index is kept per account name, so every account is corrected here, not just the
    // one logged in.
    for (const UserRec& u : m_UserRecArray) names.push_back(u.name);
    for (const std::string& name : names) {
        if (name.empty() || !m_Settings.HasValue(LAST_SITE_SECTION, name)) continue;
        int last = m_Settings.GetProfileInt(LAST_SITE_SECTION, name, -1);
        // With site 2 removed, a stored 2 becomes -1 (none), a stored 4 becomes 3, and a stored 1
        // stays. Without this, an account would reconnect to its neighbour's site.
        if (last == index)
            m_Settings.WriteProfileInt(LAST_SITE_SECTION, name, -1);
        else if (last > index)
            m_Settings.WriteProfileInt(LAST_SITE_SECTION, name, last - 1);
    }
    // The stored rows have moved, so the table in memory is read again with the new number of
    // sites.
    LoadUserPermissions();
}

// ---- Site permissions ----

void CAddressBook::LoadUserPermissions() {
    ReadSitePermissions(m_Settings, m_SitePermission, static_cast<int>(m_ConnSiteArray.size()),
                        static_cast<int>(m_UserRecArray.size()));
}

int CAddressBook::GetSitePermission(int site, int user) const {
    // Tested before the ranges, so the administrator gets every site, whatever its position. For
    // others, a site or user outside the table gives 0, which means not allowed.
    if (user == ADMIN_USER_INDEX) return 1;
    if (site < 0 || site >= MAX_SITES || user < 0 || user >= MAX_USERS) return 0;
    return m_SitePermission[site][user];
}

void CAddressBook::DeleteUserPermissions(int index) {
    // The user is already gone from the list, so one is added to get the old number of columns:
    // with 5 users and index 2 deleted, the list holds 4 and 5 is passed.
    DeleteUserPermissionColumn(m_Settings, index, static_cast<int>(m_UserRecArray.size()) + 1);
    LoadUserPermissions();
}

// Looked up by m_strUserName, so after another user's book is opened this is that user's last
// site. No name gives -1, the same as no stored value.
int CAddressBook::GetLastConnectedSite() const {
    if (m_strUserName.empty()) return -1;
    return m_Settings.GetProfileInt(LAST_SITE_SECTION, m_strUserName, -1);
}

void CAddressBook::SetLastConnectedSite(int site) {
    // Without a user name there is no key to store under, so nothing is written.
    if (!m_strUserName.empty()) m_Settings.WriteProfileInt(LAST_SITE_SECTION, m_strUserName, site);
}
