/*
 * Turns a chosen folder and an optional new name into one path, and creates that last folder only
 * after the name has passed the plain-name test.
 */
#include "recorded/DownloadLocation.h"

#include <sys/stat.h>

#include <cerrno>

bool IsPlainFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; a NUL in the name would cut the path
    // short at c_str().
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

DownloadLocationOutcome ResolveDownloadLocation(const std::string& strPath, const std::string& strFolder) {
    DownloadLocationOutcome out;
    if (strPath.empty()) {
        out.check = DownloadLocationCheck::NoPath;
        return out;
    }
    out.strResult = strPath;
    if (strFolder.empty()) return out;
    out.strResult += '/';
    out.strResult += strFolder;
    // A separator or ".." would make or pick a folder outside the chosen one.
    if (!IsPlainFolderName(strFolder)) {
        out.check = DownloadLocationCheck::CannotCreate;
        return out;
    }
    struct stat st {};
    // A plain file of that name passes this test, and mkdir then fails on it.
    if (::stat(out.strResult.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        out.check = DownloadLocationCheck::FolderExists;
        return out;
    }
    if (::mkdir(out.strResult.c_str(), 0755) != 0) out.check = DownloadLocationCheck::CannotCreate;
    return out;
}
