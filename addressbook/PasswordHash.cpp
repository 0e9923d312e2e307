/*
 * Makes and checks stored passwords with libsodium. VerifyPassword picks the method by the form of
 * the stored text: a hash string goes to libsodium, anything else is compared as plain text. The
 * cost limits are atomics shared by all callers; they affect new hashes only, since a hash string
 * carries its own cost.
 */
#include "addressbook/PasswordHash.h"

#include <sodium.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
std::atomic<unsigned long long> g_nOpsLimit{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<size_t> g_nMemLimit{crypto_pwhash_MEMLIMIT_INTERACTIVE};

bool SodiumReady() {
    static std::once_flag once;
    static bool ready = false;
    // sodium_init returns 1 when the library was already set up, so only a negative value is a
    // failure.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

constexpr const char HASH_PREFIX[] = "$argon2id$";
}  // namespace

bool IsPasswordHash(const std::string& stored) {
    return stored.size() > 32 && stored.compare(0, sizeof(HASH_PREFIX) - 1, HASH_PREFIX) == 0;
}

std::string HashPassword(const std::string& password) {
    if (!SodiumReady()) return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), g_nOpsLimit.load(), g_nMemLimit.load(),
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return std::string(out);
}

bool VerifyPassword(const std::string& stored, const std::string& typed) {
    if (IsPasswordHash(stored)) {
        // The length must leave room for the closing zero that libsodium's string form needs in
        // buf.
        if (!SodiumReady() || stored.size() >= crypto_pwhash_STRBYTES) return false;
        char buf[crypto_pwhash_STRBYTES] = {};
        std::memcpy(buf, stored.data(), stored.size());
        return crypto_pwhash_str_verify(buf, typed.data(), typed.size()) == 0;
    }
    // An account from an older file: its text, compared in constant time.
    if (stored.size() != typed.size()) return false;
    unsigned char diff = 0;
    // Each byte is looked at; one differing bit keeps diff nonzero to the end.
    for (size_t i = 0; i < stored.size(); ++i) diff |= static_cast<unsigned char>(stored[i] ^ typed[i]);
    return diff == 0;
}

std::string UpgradePassword(const std::string& stored) {
    if (IsPasswordHash(stored)) return stored;
    return HashPassword(stored);
}

void SetPasswordHashCost(unsigned long long opsLimit, size_t memLimit) {
    g_nOpsLimit = opsLimit;
    g_nMemLimit = memLimit;
}

void SetMinimalPasswordHashCost() {
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}
