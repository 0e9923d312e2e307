#pragma once
// Operator passwords are kept as salted Argon2id hashes in libsodium's string
// form. Accounts read from older user files still hold their password text
// until the file is saved again; every check goes through VerifyPassword so
// both forms are accepted.
#include <string>

// True when stored is a hash string (older files never hold one: their
// password texts are at most 31 bytes).
bool IsPasswordHash(const std::string& stored);

// A new salted hash of the password; empty when hashing failed (out of memory).
std::string HashPassword(const std::string& password);

// Compares a typed password with its stored form.
bool VerifyPassword(const std::string& stored, const std::string& typed);

// The stored form turned into a hash when it is not one yet.
std::string UpgradePassword(const std::string& stored);

// The work and memory of new hashes. Tests lower them; the program keeps the
// interactive defaults.
void SetPasswordHashCost(unsigned long long opsLimit, size_t memLimit);
void SetMinimalPasswordHashCost();
