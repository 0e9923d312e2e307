#pragma once
// Where the program keeps the files it writes, and how it writes them:
// never truncate a file before its new content is safely on disk.
#include <cstdint>
#include <string>
#include <vector>

// $XDG_DATA_HOME (or ~/.local/share)/Quelt DVR Client, created with mode 0700.
// Returned without a trailing slash.
std::string DataDirectory();

// Read-only program files (language files, images): $QDVR_RES_DIR, else the
// install's share folder, else the source tree's res/ folder.
std::string ResourceDirectory();

// Joins a folder and a file name with one '/'.
std::string JoinPath(const std::string& dir, const std::string& name);

// Writes to a temporary file beside the target, flushes, and renames it over
// the target. The file gets mode 0600. On failure the old file is untouched
// and error (when given) says why.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
inline bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error = nullptr) {
    return WriteFileAtomic(path, data.data(), data.size(), error);
}

// Whole-file read, bounded by maxSize. False when missing, unreadable or larger.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxSize = 64u << 20,
                   std::string* error = nullptr);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// mkdir -p with the given mode for the folders it creates.
bool MakeDirectories(const std::string& path, unsigned mode = 0700);
