#pragma once
// One local operator account. The password holds its stored form: a salted
// password hash, or, for an account read from an older file and not yet
// saved again, the text itself (see PasswordHash.h).
#include <cstdint>
#include <string>

struct UserRec {
    std::string name;
    std::string password;
    int32_t clientPermission = 0;
    int32_t unitPermission = 0;

    bool operator==(const UserRec&) const = default;
};

// Client-permission bits.
constexpr int32_t CLIENT_PERM_PRINT = 1;     // print, save image, make AVI clip
constexpr int32_t CLIENT_PERM_PLAYFILE = 2;  // play 602, 603 files
constexpr int32_t CLIENT_PERM_HDD = 4;       // analyze, play HDD
constexpr int32_t CLIENT_PERM_DOWNLOAD = 8;  // remote download; keeps saved channels across log-ins
// Unit-permission bits.
constexpr int32_t UNIT_PERM_PTZ = 1;
constexpr int32_t UNIT_PERM_LOGVIEW = 2;
constexpr int32_t UNIT_PERM_SETUP = 8;
