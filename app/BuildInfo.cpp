/*
 * Formats a time as six digits and reads the running executable's modification time through
 * Linux's /proc/self/exe link.
 */
#include "app/BuildInfo.h"

#include <sys/stat.h>

#include <cstdio>

std::string BuildNumberDigits(const DvrTime& t) {
    char text[16];
    // A negative year still gives two digits: -1 % 100 is -1, and adding 100 makes 99.
    std::snprintf(text, sizeof text, "%02d%02d%02d", ((t.nYear % 100) + 100) % 100, t.nMonth % 100, t.nDay % 100);
    return text;
}

bool ExecutableModifiedTime(DvrTime& out) {
    struct stat st;
    if (::stat("/proc/self/exe", &st) != 0) return false;
    out = LocalWallClock(st.st_mtime);
    return true;
}
