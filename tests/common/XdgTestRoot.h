#pragma once
// Private XDG folders for tests that run the main window: it reads and writes
// the data folder, and no test may touch the user's own settings or data.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes <tmp>/<prefix><pid>/{config,data,runtime} afresh and points the XDG
// variables at them; returns the root.
inline std::string MakePrivateXdgRoot(const std::string& strPrefix) {
    auto dir = std::filesystem::temp_directory_path() / (strPrefix + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(dir / sub);
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    return dir.string();
}
