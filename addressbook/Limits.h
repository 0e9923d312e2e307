#pragma once
// Limits of the address book and the accounts, shared by the files, the
// permission table and the editors.
#include <cstddef>

constexpr int MAX_SITES = 16;  // rows of the permission table
constexpr int MAX_UNITS_PER_SITE = 8;
constexpr int MAX_USERS = 100;          // columns of the permission table
constexpr int ADMIN_USER_INDEX = 777;   // stands for the administrator; always allowed
constexpr size_t MAX_BOOK_TEXT = 259;   // bytes of any address-book text
constexpr size_t MIN_ACCOUNT_TEXT = 4;  // user names and passwords, as the editors check
constexpr size_t MAX_ACCOUNT_TEXT = 30;
constexpr size_t MAX_LEGACY_USER_TEXT = 31;  // what older user files can hold per text
