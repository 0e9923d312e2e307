#pragma once
// Users, address book and session files as the main dialog's start-up and
// shut-down need them. Every save writes a temporary file and renames it over
// the old one (WriteFileAtomic), so a failed save never truncates a file.
#include <string>

#include "platform/SessionState.h"

class IAccountServices {
public:
    virtual ~IAccountServices() = default;
    // The owner of who is logged in (the accounts themselves).
    virtual ISessionState* Session() = 0;
    virtual void LoadUserFile() = 0;
    virtual bool SaveUserFile() = 0;
    virtual bool SaveAddressFile() = 0;
    // The session file of the named user in the data folder. The name comes
    // from the user file: the implementation keeps it from naming another
    // folder.
    virtual bool SaveSessionFile(const std::string& userName) = 0;
};
