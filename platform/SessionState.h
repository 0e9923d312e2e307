#pragma once
// Who is logged in, as the parts outside the accounts ask it: the menu rules,
// the shut-down saves. The accounts (CAddressBook) are the one owner of these
// facts and tell their listeners after every change; user-interface thread.
#include <string>

class ISessionListener {
public:
    virtual ~ISessionListener() = default;
    // After a log-in, a refused or cancelled log-in, or a log-out.
    virtual void OnSessionChanged() = 0;
};

class ISessionState {
public:
    virtual ~ISessionState() = default;
    virtual bool IsLoggedIn() const = 0;
    virtual bool IsAdminLoggedIn() const = 0;
    // Names the session file and the address book that are saved.
    virtual std::string GetUserName() const = 0;
    // Permission words: -1 for the administrator, 0 while nobody is logged in.
    virtual int GetClientPermission() const = 0;
    virtual int GetUnitPermission() const = 0;
    // Index of the user in the user list (not set for the administrator).
    virtual int GetUserIndex() const = 0;
    // The site may be used by the logged-in account.
    virtual bool IsSiteAllowed(int nSite) const = 0;

    virtual void AddSessionListener(ISessionListener* pListener) = 0;
    virtual void RemoveSessionListener(ISessionListener* pListener) = 0;
};
