#pragma once
// The user file "user.bin": version word, three reserved words, the
// administrator's name and password, then the users. Version 200 stores names
// and password texts through a per-byte shift; any other version stores them
// as they are. Password hashes are stored unshifted (they are recognised by
// their form), so older files and new ones read alike.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "addressbook/UserRec.h"

constexpr uint32_t USER_FILE_VERSION = 200;
constexpr uint32_t USER_FILE_NEW_RESERVED = 0xFDAC3321;

struct UserFileData {
    uint32_t version = USER_FILE_VERSION;
    std::string adminName;
    std::string adminPassword;  // stored form
    std::vector<UserRec> users;
};

// Refuses (false, error set) a file cut short, with texts longer than the
// file can hold, or with more than 100 users. The user count may be absent.
bool ParseUserFile(std::span<const uint8_t> bytes, UserFileData& out, std::string& error);

// Version 200, reserved words 0, user count and users. Passwords are written in
// the stored form they have.
std::vector<uint8_t> BuildUserFile(const UserFileData& data);

// What a missing file is created with: version 200, the reserved words
// 0xFDAC3321, the administrator and no user count.
std::vector<uint8_t> BuildNewUserFile(const std::string& adminName, const std::string& adminPassword);

// The per-byte shift of version 200 (exposed for tests of older files).
std::string ShiftName(const std::string& text);
std::string ShiftPassword(const std::string& text);
std::string UnshiftName(const std::string& stored);
std::string UnshiftPassword(const std::string& stored);
