/*
 * Takes a chosen path to a running playback engine or a decoded still, and back to a cleared
 * screen. OnFileOpen stores the path in the dialog state and goes either to OpenStillImage or
 * through OpenCurrentRecording to Open, which OpenRecordingFile also uses. Open removes the old
 * engine, sets the view mode and play state, examines the file under an in-use lock and passes a
 * request to the factory. By default that puts a MultiReader into the host, which is where later
 * calls look for the engine. The still flag tells OnFileClose which of the two it has to clear.
 */
#include "recorded/RecordingOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/MainDialogState.h"
#include "platform/StringIds.h"
#include "recorded/FilesInUse.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackHost.h"
#include "recorded/StillImage.h"
#include "video/WaveletCodec.h"

namespace {
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The first bytes and the last 12 of an open file, for the type test.
bool ReadHeadAndTail(int fd, int64_t size, std::vector<uint8_t>& head, uint8_t tail[12], size_t& tailLen) {
    head.resize(static_cast<size_t>(std::min<int64_t>(size, BLOCK_SIZE)));
    size_t got = 0;
    // pread may deliver less than asked, so it is repeated until the head is full or the file
    // ends; a file that shrank meanwhile just gives a shorter head.
    while (got < head.size()) {
        const ssize_t k = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (k < 0) return false;
        if (k == 0) break;
        got += size_t(k);
    }
    head.resize(got);
    // A failed tail read is no error: with tailLen 0 a clip is opened with model code 0.
    tailLen = 0;
    if (size >= 12 && ::pread(fd, tail, 12, off_t(size - 12)) == 12) tailLen = 12;
    return true;
}
}  // namespace

CRecordingOpener::CRecordingOpener(CMainDialogState& state, CPlaybackHost& host, IRecordingView& view)
    : m_State(state), m_Host(host), m_View(view), m_fnFactory(DefaultFactory(host)) {}

void CRecordingOpener::SetSearchHooks(std::function<void()> resetPaging, std::function<void()> clearResults) {
    m_fnResetPaging = std::move(resetPaging);
    m_fnClearResults = std::move(clearResults);
}

CRecordingOpener::EngineFactory CRecordingOpener::DefaultFactory(CPlaybackHost& host) {
    // The host is captured by reference and must outlive the factory.
    return [&host](const RecordingOpenRequest& r) {
        auto reader = std::make_unique<MultiReader>(r.strPath, &host, r.info.bPal, r.nModelCode, r.info.nFileSize);
        // Fetched before the move, which leaves reader empty.
        MultiReader* engine = reader.get();
        host.SetReader(std::move(reader));
        // The kind is tested first, so a clip whose model code happens to be 1600 still gets the
        // clip starter. For block files nModelCode is the DVR type.
        if (r.info.kind == RecordingKind::ClipFile) return engine->StartClipFilePlayback(-1);
        return r.nModelCode == DVR_TYPE_1600 ? engine->StartFile1600Playback(-1) : engine->StartFile1610Playback(-1);
    };
}

void CRecordingOpener::Stop() {
    if (m_fnStop) m_fnStop();
}

void CRecordingOpener::OnFileOpen(const std::vector<std::string>& chosen) {
    // Several files (or none) chosen: the dialog leaves no file name.
    if (chosen.size() != 1) return;
    const std::string& path = chosen.front();
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined is reported
    // as not found.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        m_View.ShowMessage(IDS_FILE_NOT_FOUND, MessageIcon::Exclamation);
        return;
    }
    const std::filesystem::path p(path);
    const std::string file = p.filename().string();
    const std::string parent = p.parent_path().string();
    if (file.empty() || parent.empty()) return;
    // "/rec/a.603" is kept as "/rec/" and "a.603". The slash is needed because the two parts are
    // later joined as they stand.
    m_State.SetPlayFile(parent + "/", file);

    Stop();
    // The open below passes no item and so would leave the old mark in place.
    if (m_pMedia) m_pMedia->ClearOpenItem();
    if (EndsWith(file, "601")) {
        OpenStillImage();
        return;
    }
    m_View.EnablePositionSlider(true);
    m_View.SetDivision(16);
    m_State.SetSelectedChannel(0);
    m_View.InitPlaybackScreen(0);
    // RequestedPlayState turns PLAY_STOPPED into PLAY_FORWARD, so this starts playing.
    OpenCurrentRecording(0, PLAY_STOPPED);
    // Listed whether or not it opened.
    if (m_pMedia) m_pMedia->AddUserFile(path);
}

bool CRecordingOpener::OpenCurrentRecording(MediaItem item, int playState) {
    // The folder is not extended with the file name: a second open of the
    // same recording must find the same path.
    return Open(m_State.GetPlayFolder() + m_State.GetPlayFile(), item, playState, true);
}

bool CRecordingOpener::OpenRecordingFile(const std::string& path, MediaItem item, int playState) {
    return Open(path, item, playState, false);
}

bool CRecordingOpener::Open(const std::string& path, MediaItem item, int playState, bool current) {
    m_View.CloseAllLiveStreams();
    DeleteReader();
    Stop();
    // Stop runs a handler set from outside, so the host is asked again before going on.
    if (m_Host.Reader()) DeleteReader();
    // Has to come before the mode changes, since it depends on the old one: a live view of 36 or
    // 64 cells drops to 16.
    if (m_State.GetViewMode() == VIEW_LIVE && m_View.GetDivision() > 16) m_View.SetDivision(16);
    m_State.SetViewMode(VIEW_LOCAL_FILE);
    // Already set before the file is examined, which is why the failure exits below all call Stop.
    m_State.SetPlayState(RequestedPlayState(playState));
    m_View.RefreshScreen();
    m_bStillShown = false;

    const bool pal = IsPalPath(path);
    m_State.m_Model.m_nVideoStandard = pal ? 1 : 0;

    // A file a download or a clip writer holds is neither played nor deleted.
    CFileInUseLock inUse;
    if (!inUse.Acquire(path)) {
        m_View.ShowMessage(IDS_FILE_IN_USE, MessageIcon::Exclamation);
        Stop();
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        Stop();
        return false;
    }
    // The empty file is deleted while the lock is held, and the Media tab is updated only once it
    // is gone.
    if (st.st_size <= 0) {
        ::close(fd);
        ::unlink(path.c_str());
        inUse.Release();
        Stop();
        if (m_pMedia) m_pMedia->UpdateMediaTab();
        m_View.ShowMessage(IDS_DELETED_EMPTY_MEDIA, MessageIcon::Exclamation);
        return false;
    }
    std::vector<uint8_t> head;
    uint8_t tail[12] = {};
    size_t tailLen = 0;
    const bool read = ReadHeadAndTail(fd, st.st_size, head, tail, tailLen);
    ::close(fd);
    if (!read) {
        Stop();
        return false;
    }
    RecordingOpenRequest req;
    req.strPath = path;
    req.info = RecogniseRecording(head.data(), head.size(), st.st_size, tail, tailLen);
    req.info.bPal = pal;
    // A block file is played by its DVR type, 1600 or 1610, and a clip by the code read from its
    // tail.
    req.nModelCode = req.info.kind == RecordingKind::BlockFile ? req.info.nDvrType : req.info.nModelCode;
    m_State.m_Model.m_nModelCode = req.nModelCode;
    m_View.SetImageFormat(req.nModelCode, pal);
    if (item && m_pMedia) m_pMedia->SetOpenItem(item);
    // The paging reset is the only difference between the two public open routines.
    if (current && m_fnResetPaging) m_fnResetPaging();
    // Stored before the engine starts, so OpenPath names this file even when the start fails.
    m_strOpenPath = path;
    // The engine takes the file for itself.
    inUse.Release();
    if (m_fnFactory && m_fnFactory(req)) return true;
    // No worker could be started: nothing is left looking as if it played.
    Stop();
    return false;
}

void CRecordingOpener::OnFileClose() {
    // A still has no engine or search results to clear up, so wiping the screen is enough.
    if (m_bStillShown) {
        m_View.RefreshScreen();
        m_bStillShown = false;
        return;
    }
    if (!m_State.IsLocalPlayback()) return;
    DeleteReader();
    m_View.EnablePositionSlider(false);
    m_View.RefreshScreen();
    m_View.SetStatusStopped();
    if (m_fnClearResults) m_fnClearResults();
    if (m_pMedia) m_pMedia->ClearOpenItem();
}

void CRecordingOpener::DeleteReader() {
    m_Host.DeleteReader();
}

void CRecordingOpener::CancelReaderJob() {
    m_Host.CancelReaderJob();
}

void CRecordingOpener::OpenStillImage() {
    DeleteReader();
    m_State.m_bConnected.store(false);
    m_View.RefreshScreen();
    StillImage still;
    switch (LoadStillImage(m_State.GetPlayFolder() + m_State.GetPlayFile(), still)) {
        case StillLoad::CannotOpen:
            // The screen was already cleared above; unlike a refused or undecodable picture, this
            // case shows no message.
            return;
        case StillLoad::Refused:
            // Truncated, or more than one picture's bytes: never copied.
            m_View.ShowMessage(IDS_CANNOT_DECODE_IMAGE, MessageIcon::Exclamation);
            return;
        case StillLoad::Ok:
            break;
    }
    const StillImageHeader& h = still.header;
    m_State.m_Model.m_nVideoStandard = h.bPal ? 1 : 0;
    m_State.m_Model.m_nModelCode = h.nModelCode;
    // Zero-filled, so values the decoder does not write are 0 and not leftovers.
    std::vector<uint32_t> picture(WAVELET_OUTPUT_VALUES, 0);
    const int rc = m_Host.DecodeField(still.field.data(), int(still.field.size()), picture.data(), h.bPal,
                                      h.nModelCode, 1);
    if (rc != WAVELET_OK) {
        m_View.ShowMessage(IDS_CANNOT_DECODE_IMAGE, MessageIcon::Exclamation);
        return;
    }
    // Set only after a successful decode, so a failed one is not taken by OnFileClose for a
    // picture on the screen.
    m_bStillShown = true;
    m_View.SetImageFormat(h.nModelCode, h.bPal);
    m_View.DrawLocalFrame(h.bDivided, h.bRight, picture.data());
}

void CRecordingOpener::ShowSingleChannel(int unitSlot, int channel) {
    std::lock_guard<std::mutex> lock(m_csView);
    // Without a search hook only the state's own flag decides.
    if ((m_fnSearchRunning && m_fnSearchRunning()) || m_State.m_bSearchRunning.load()) return;
    // Also returns when another channel is asked for while one is shown alone; the selection then
    // stays as it was.
    if (m_View.GetDivision() == 1) return;
    // Selected first, because SetDivision redraws.
    m_State.SetSelectedChannel(channel);
    m_View.SetDivision(1);
    // With nothing playing, the new selection and division are all that changes.
    if (!m_State.IsPlaybackActive()) return;
    switch (m_State.GetViewMode()) {
        case VIEW_LOCAL_FILE:
        case VIEW_RAW_DISK:
            m_View.InitPlaybackScreen(channel);
            // Only the local modes use the host's engine, and there may be none.
            if (MultiReader* engine = m_Host.Reader()) engine->ResetFrameRing();
            m_View.RefreshScreen();
            break;
        case VIEW_REMOTE_PLAYBACK:
            m_View.InitPlaybackScreen(channel);
            break;
        case VIEW_LIVE:
            // The unit is selected before its streams are asked for again.
            m_State.SetSelectedUnit(unitSlot);
            m_View.ShowLiveChannel(unitSlot, channel);
            break;
        default:
            break;
    }
    m_View.RefreshScreen();
}
