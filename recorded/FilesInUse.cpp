#include "recorded/FilesInUse.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

CFilesInUse& CFilesInUse::Instance() {
    static CFilesInUse s_Registry;
    return s_Registry;
}

std::string CFilesInUse::Key(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    // A file not made yet is held under its resolved folder, so the key stays
    // the same once the file exists (a download's target, say).
    const std::filesystem::path p(path);
    if (p.has_filename() && ::realpath((p.has_parent_path() ? p.parent_path() : std::filesystem::path(".")).c_str(), buf))
        return (std::filesystem::path(buf) / p.filename()).lexically_normal().string();
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : abs).lexically_normal().string();
}

bool CFilesInUse::Acquire(const std::string& path) {
    std::string key = Key(path);
    std::lock_guard<std::mutex> lock(m_csLock);
    return m_Held.emplace(key, 1).second;
}

void CFilesInUse::Release(const std::string& path) {
    std::string key = Key(path);
    std::lock_guard<std::mutex> lock(m_csLock);
    m_Held.erase(key);
}

bool CFilesInUse::IsInUse(const std::string& path) const {
    std::string key = Key(path);
    std::lock_guard<std::mutex> lock(m_csLock);
    return m_Held.count(key) != 0;
}

bool CFileInUseLock::Acquire(const std::string& path) {
    Release();
    // The key is fixed now: a later rename or delete must not leave it held.
    std::string key = CFilesInUse::Key(path);
    if (!CFilesInUse::Instance().Acquire(key)) return false;
    m_strPath = key;
    return true;
}

void CFileInUseLock::Release() {
    if (m_strPath.empty()) return;
    CFilesInUse::Instance().Release(m_strPath);
    m_strPath.clear();
}
