#pragma once
// Texts this subsystem shows in exclamation message boxes. Numbered texts
// come from the program's string table; the ones numbered 0 are our own.
constexpr int IDS_LOGIN_FAILED = 41454;
constexpr const char TEXT_LOGIN_FAILED[] = "Login failed. Please check user name and password.";
