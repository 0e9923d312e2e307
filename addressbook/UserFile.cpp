/*
 * Converts the user file between its bytes and UserFileData. Parsing reads the header, the
 * administrator and then the users through the same two field readers, which undo the shift;
 * building applies it again. In memory, names are therefore plain, and a password is either plain
 * text or a hash, told apart by IsPasswordHash at each crossing. The two builders and the parser
 * must agree on field order and on the 16-byte header.
 */
#include "addressbook/UserFile.h"

#include <sodium.h>

#include "addressbook/Limits.h"
#include "addressbook/PasswordHash.h"
#include "platform/ByteIO.h"

namespace {
constexpr uint8_t NAME_SHIFT = 0x29;
constexpr uint8_t PASSWORD_SHIFT = 0x53;

bool ReadText(ByteReader& r, std::string& out, size_t maxLen, const char* what, std::string& error) {
    uint16_t n;
    // The length is checked against the bytes left before maxLen, so a cut-off file is reported as
    // cut off and r.Text is not asked for more than remains.
    if (!r.U16(n) || n > r.Remaining()) {
        error = std::string("the file ends inside ") + what;
        return false;
    }
    if (n > maxLen) {
        error = std::string(what) + " is longer than " + std::to_string(maxLen) + " bytes";
        return false;
    }
    r.Text(out, n);
    return true;
}

bool ReadName(ByteReader& r, bool plain, std::string& out, const char* what, std::string& error) {
    if (!ReadText(r, out, MAX_LEGACY_USER_TEXT, what, error)) return false;
    if (!plain) out = UnshiftName(out);
    return true;
}

bool ReadPassword(ByteReader& r, bool plain, std::string& out, const char* what, std::string& error) {
    // A libsodium hash string takes up to crypto_pwhash_STRBYTES with its terminator, hence the
    // minus one.
    if (!ReadText(r, out, crypto_pwhash_STRBYTES - 1, what, error)) return false;
    // The hash test must come before unshifting, which would garble a hash.
    if (IsPasswordHash(out)) return true;
    if (out.size() > MAX_LEGACY_USER_TEXT) {
        error = std::string(what) + " is neither a password nor a password hash";
        return false;
    }
    if (!plain) out = UnshiftPassword(out);
    return true;
}

void WritePassword(ByteWriter& w, const std::string& stored) {
    w.CountedText(IsPasswordHash(stored) ? stored : ShiftPassword(stored));
}
}  // namespace

std::string ShiftName(const std::string& text) {
    std::string s = text;
    // Bytes wrap modulo 256, so subtracting gives back the original: 0x41 becomes 0x6A, 0xF0
    // becomes 0x19.
    for (char& c : s) c = static_cast<char>(static_cast<uint8_t>(c) + NAME_SHIFT);
    return s;
}

std::string UnshiftName(const std::string& stored) {
    std::string s = stored;
    for (char& c : s) c = static_cast<char>(static_cast<uint8_t>(c) - NAME_SHIFT);
    return s;
}

// The shift grows with the position, so equal characters differ: 0x41 is stored as 0x94 at index 0
// and 0x95 at index 1.
std::string ShiftPassword(const std::string& text) {
    std::string s = text;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(static_cast<uint8_t>(s[i]) + PASSWORD_SHIFT + static_cast<uint8_t>(i));
    return s;
}

std::string UnshiftPassword(const std::string& stored) {
    std::string s = stored;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(static_cast<uint8_t>(s[i]) - PASSWORD_SHIFT - static_cast<uint8_t>(i));
    return s;
}

bool ParseUserFile(std::span<const uint8_t> bytes, UserFileData& out, std::string& error) {
    out = UserFileData{};
    error.clear();
    ByteReader r(bytes);
    // Filled apart from out, so a failure at any later point leaves out empty instead of half
    // read.
    UserFileData data;
    if (!r.U32(data.version) || !r.Skip(12)) {
        error = "the file ends inside its header";
        return false;
    }
    const bool plain = data.version != USER_FILE_VERSION;
    if (!ReadName(r, plain, data.adminName, "the administrator name", error) ||
        !ReadPassword(r, plain, data.adminPassword, "the administrator password", error))
        return false;
    if (r.AtEnd()) {  // a file as created by the reader has no user count
        out = std::move(data);
        return true;
    }
    uint32_t count;
    if (!r.U32(count)) {
        error = "the file ends inside the user count";
        return false;
    }
    // Compared unsigned, so a count such as 0xFFFFFFFF is refused rather than taken as negative.
    if (count > static_cast<uint32_t>(MAX_USERS)) {
        error = "it holds " + std::to_string(count) + " users, more than " + std::to_string(MAX_USERS);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        UserRec u;
        if (!ReadName(r, plain, u.name, "a user name", error) ||
            !ReadPassword(r, plain, u.password, "a user password", error))
            return false;
        if (!r.I32(u.clientPermission) || !r.I32(u.unitPermission)) {
            error = "the file ends inside a user's permissions";
            return false;
        }
        data.users.push_back(std::move(u));
    }
    out = std::move(data);
    return true;
}

std::vector<uint8_t> BuildUserFile(const UserFileData& data) {
    ByteWriter w;
    // Written whatever data.version says: the texts below are shifted, and only this version makes
    // the parser unshift them.
    w.U32(USER_FILE_VERSION);
    w.Zeros(12);
    w.CountedText(ShiftName(data.adminName));
    WritePassword(w, data.adminPassword);
    w.U32(static_cast<uint32_t>(data.users.size()));
    for (const UserRec& u : data.users) {
        w.CountedText(ShiftName(u.name));
        WritePassword(w, u.password);
        w.I32(u.clientPermission);
        w.I32(u.unitPermission);
    }
    return std::move(w.Data());
}

std::vector<uint8_t> BuildNewUserFile(const std::string& adminName, const std::string& adminPassword) {
    ByteWriter w;
    w.U32(USER_FILE_VERSION);
    for (int i = 0; i < 3; ++i) w.U32(USER_FILE_NEW_RESERVED);
    w.CountedText(ShiftName(adminName));
    WritePassword(w, adminPassword);
    return std::move(w.Data());
}
