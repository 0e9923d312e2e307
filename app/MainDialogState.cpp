/*
 * Keeps the main dialog's folders, play file and view state for use by several threads. The path
 * strings are guarded by m_csPaths, while flags and modes are atomics read one by one, so a test
 * of several is not one snapshot. ReadUserSet has to run before CheckDownloadFolder, which checks
 * the path it loaded.
 */
#include "app/MainDialogState.h"

#include "app/MyPellamApp.h"
#include "platform/DataFiles.h"

namespace {
constexpr const char* kUserSet = "User Set";

// Turns "/data//" into "/data"; the size test keeps the root "/" from becoming empty.
std::string WithoutClosingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

CMainDialogState::CMainDialogState() = default;

void CMainDialogState::ReadUserSet(CSettingsStore& settings, CMyPellamApp& app) {
    app.SetDateType(settings.GetProfileInt(kUserSet, "Date Type", 0));
    m_nSavedWidth = settings.GetProfileInt(kUserSet, "Width", 0);
    m_nSavedHeight = settings.GetProfileInt(kUserSet, "Height", 0);
    SetFullPath(settings.GetProfileString(kUserSet, "Full Path", ""));
}

void CMainDialogState::CheckDownloadFolder(CSettingsStore& settings, const std::string& programFolder) {
    // Held to the end, so the path getters and setters must not be called in here: std::mutex is
    // not recursive.
    std::lock_guard<std::mutex> lock(m_csPaths);
    std::string path = WithoutClosingSlash(m_strFullPath);
    // The fallback is also written to the settings, so the next start reads a folder that existed.
    // A good path is only trimmed in memory.
    if (path.empty() || !DirectoryExists(path)) {
        path = WithoutClosingSlash(programFolder);
        settings.WriteProfileString(kUserSet, "Full Path", path);
    }
    m_strFullPath = path;
    // The play folder ends in a slash: "/data" gives "/data/", while "/" stays as it is.
    m_strPlayFolder = path == "/" ? path : path + "/";
    m_strPlayFile.clear();
}

std::string CMainDialogState::GetFullPath() const {
    std::lock_guard<std::mutex> lock(m_csPaths);
    return m_strFullPath;
}

void CMainDialogState::SetFullPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_csPaths);
    m_strFullPath = path;
}

std::string CMainDialogState::GetPlayFolder() const {
    std::lock_guard<std::mutex> lock(m_csPaths);
    return m_strPlayFolder;
}

bool CMainDialogState::IsPlaybackActive() const {
    if (m_bConnected.load()) return true;
    // Loaded once so that both comparisons below see the same state.
    const PlayState state = m_nPlayState.load();
    return IsLocalPlayback() && state != PLAY_STOPPED && state != PLAY_PAUSED;
}

bool CMainDialogState::IsLocalPlayback() const {
    const ViewMode mode = m_nViewMode.load();
    return mode == VIEW_LOCAL_FILE || mode == VIEW_RAW_DISK;
}

// A paused local file counts here but not in IsPlaybackActive; a connection counts in both.
bool CMainDialogState::IsConnectedOrPaused() const {
    return m_bConnected.load() || (IsLocalPlayback() && m_nPlayState.load() == PLAY_PAUSED);
}

bool CMainDialogState::CanSelectSearchArea() const {
    return !m_bSearchRunning.load() && !m_bSearchView.load() && IsLocalPlayback() && ScreenDivision() == 1 &&
           m_nPlayState.load() == PLAY_PAUSED;
}

// The flag is stored before OnRenderPaused runs, so the hook already sees it set. Passing false
// only clears the flag.
void CMainDialogState::SetRenderPaused(bool flag) {
    m_bFetchingImages.store(flag);
    if (flag) OnRenderPaused();
}

std::string CMainDialogState::GetPlayFile() const {
    std::lock_guard<std::mutex> lock(m_csPaths);
    return m_strPlayFile;
}

// Both change under one lock, but GetPlayFolder and GetPlayFile lock separately, so a change can
// fall between the two reads.
void CMainDialogState::SetPlayFile(const std::string& folder, const std::string& file) {
    std::lock_guard<std::mutex> lock(m_csPaths);
    m_strPlayFolder = folder;
    m_strPlayFile = file;
}
