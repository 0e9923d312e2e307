#pragma once
// The recording files the engine has open. A file held here is not opened a
// second time for playback, and later commands ask before they delete or
// overwrite a file.
#include <map>
#include <mutex>
#include <string>

class CFilesInUse {
public:
    static CFilesInUse& Instance();

    // Takes the file for one user; false when it is held already.
    bool Acquire(const std::string& path);
    void Release(const std::string& path);
    bool IsInUse(const std::string& path) const;

    // The key a path is held under: the resolved path when it exists, else the
    // resolved folder with the name, else the absolute path with "." and ".."
    // removed.
    static std::string Key(const std::string& path);

private:
    mutable std::mutex m_csLock;
    std::map<std::string, int> m_Held;
};

// Holds a file in CFilesInUse for its lifetime.
class CFileInUseLock {
public:
    CFileInUseLock() = default;
    explicit CFileInUseLock(const std::string& path) { Acquire(path); }
    ~CFileInUseLock() { Release(); }
    CFileInUseLock(const CFileInUseLock&) = delete;
    CFileInUseLock& operator=(const CFileInUseLock&) = delete;

    bool Acquire(const std::string& path);
    void Release();
    bool Held() const { return !m_strPath.empty(); }

private:
    std::string m_strPath;
};
