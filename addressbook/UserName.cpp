/*
 * Screens an account name byte by byte; unsigned comparison lets bytes from 0x80 up pass.
 */
#include "addressbook/UserName.h"

bool IsSafeUserName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}
