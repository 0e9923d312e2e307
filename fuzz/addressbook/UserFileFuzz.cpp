// Any user file either loads whole or is refused; what loads saves and reloads the same.
#include <cstdlib>

#include "addressbook/Limits.h"
#include "addressbook/UserFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UserFileData users;
    std::string error;
    if (!ParseUserFile(std::span(data, size), users, error)) {
        if (!users.users.empty() || !users.adminName.empty() || error.empty()) std::abort();
        return 0;
    }
    if (users.users.size() > static_cast<size_t>(MAX_USERS)) std::abort();
    auto bytes = BuildUserFile(users);
    UserFileData again;
    if (!ParseUserFile(bytes, again, error)) std::abort();
    if (again.adminName != users.adminName || again.adminPassword != users.adminPassword || again.users != users.users)
        std::abort();
    return 0;
}
