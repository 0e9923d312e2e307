#pragma once
// The OK rule of the Download Location dialog: the chosen folder, and the
// optional new sub-folder made inside it, give the new download folder.
#include <string>

enum class DownloadLocationCheck {
    Ok,
    NoPath,        // no folder chosen
    FolderExists,  // the new sub-folder is there already
    CannotCreate,  // the sub-folder name is not one plain name, or it cannot be made
};

struct DownloadLocationOutcome {
    DownloadLocationCheck check = DownloadLocationCheck::Ok;
    std::string strResult;  // the new download folder (Ok), or the path that failed
};

// True for a name that makes one folder inside the chosen one: not empty, no
// separator, not "." or "..", no NUL.
bool IsPlainFolderName(const std::string& name);

// Chosen folder and sub-folder name (may be empty); makes the sub-folder.
DownloadLocationOutcome ResolveDownloadLocation(const std::string& strPath, const std::string& strFolder);
