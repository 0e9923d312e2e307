// The settings INI reader on an arbitrary file. What is read and saved again
// must read back to the same file: escaping and unescaping agree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string s_dir = [] {
        std::string base = DirectoryExists("/dev/shm") ? "/dev/shm" : "/tmp";
        return base + "/qdvr-fuzz-ini-" + std::to_string(::getpid());
    }();
    static const bool s_made = MakeDirectories(s_dir, 0700);
    (void)s_made;
    const std::string path = s_dir + "/settings.ini";
    if (!WriteFileAtomic(path, data, size)) return 0;
    CSettingsStore first(path);
    first.GetProfileInt("User Set", "WatchPort", 5151);
    first.GetProfileString("", "", "");
    // Saving writes every section and value read.
    if (!first.WriteProfileString("fuzz", "k", "v")) return 0;
    std::vector<uint8_t> saved, again;
    if (!ReadWholeFile(path, saved, 8u << 20)) std::abort();
    CSettingsStore second(path);
    if (second.GetProfileString("fuzz", "k", "") != "v") std::abort();
    if (!second.WriteProfileString("fuzz", "k", "v") || !ReadWholeFile(path, again, 8u << 20)) std::abort();
    if (saved != again) std::abort();
    return 0;
}
