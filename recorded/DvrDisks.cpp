/*
 * Finds raw DVR disks and starts the playback or analysis jobs that read them. A scan fills the
 * disk set, and each job gets shared pointers out of it. The host holds one reader at a time, so
 * both ways of starting a job delete the old reader before they install the new one. The view
 * mode, play state and model data in the shared dialog state are set before the new reader is
 * installed.
 */
#include "recorded/DvrDisks.h"

#include "app/MainDialogState.h"
#include "platform/RawDisk.h"
#include "recorded/DiskLog.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackHost.h"

CDvrDisks::CDvrDisks(CMainDialogState& state, CPlaybackHost& host, FieldDecodeFn decode)
    : m_State(state), m_Host(host), m_fnDecode(std::move(decode)) {}

bool CDvrDisks::ScanDvrDisks() {
    std::vector<std::string> candidates;
    // A candidate function replaces the default list altogether, so the image files are not asked
    // for then.
    if (m_fnCandidates) {
        candidates = m_fnCandidates();
    } else {
        candidates = ListRawDiskCandidates(m_fnImages ? m_fnImages() : std::vector<std::string>());
    }
    // A job still reading a disk keeps its own reference to it.
    const bool found = ::ScanDvrDisks(candidates, m_fnDecode, m_Disks);
    // Every accepted disk is of a 16-channel family.
    if (found) m_State.m_Model.m_nChannelCapacity.store(16);
    return found;
}

bool CDvrDisks::EnsureDisks() {
    return GetDiskCount() > 0 || ScanDvrDisks();
}

void CDvrDisks::ReleaseDvrDisks() {
    m_Disks.Release();
}

void CDvrDisks::FreeHddIndex() {
    // A running analysis appends through handles into the index: it ends first.
    const MultiReader* reader = m_Host.Reader();
    if (reader && reader->IsAnalysisRunning()) m_Host.DeleteReader();
    m_Index.FreeHddIndex();
}

std::vector<const HddReader*> CDvrDisks::DiskList() const {
    std::vector<const HddReader*> list;
    for (const auto& d : m_Disks.All()) list.push_back(d.get());
    return list;
}

void CDvrDisks::SetCurrentDiskAndLog(int disk, int log) {
    m_nCurrentDisk = disk;
    m_nCurrentLog = log;
}

bool CDvrDisks::PlayDiskLog(int disk, int log, int playState) {
    // This reference keeps the disk reader alive through DeleteReader and the window steps below,
    // whatever happens to the disk set meanwhile.
    std::shared_ptr<HddReader> reader = GetDisk(disk);
    if (!reader || !reader->Log(log)) return false;
    if (m_Steps.closeLiveStreams) m_Steps.closeLiveStreams();
    m_Host.DeleteReader();
    m_State.EnablePositionSlider(true);
    if (m_Steps.division && m_Steps.setDivision && m_Steps.division() > 16) m_Steps.setDivision(16);
    if (m_Steps.initPlaybackScreen) m_Steps.initPlaybackScreen(m_State.m_nSelectedChannel.load());
    m_State.m_bConnected.store(false);
    m_State.SetViewMode(VIEW_RAW_DISK);
    m_State.SetPlayState(static_cast<PlayState>(DiskLogPlayState(playState)));
    if (m_Steps.refresh) m_Steps.refresh();
    // The standard and the model come from the disk itself and go to the state and the image
    // format before the job that decodes with them starts.
    const int pal = reader->IsPal();
    m_State.m_Model.m_nVideoStandard.store(pal);
    m_State.m_Model.m_nModelCode.store(reader->GetDvrType());
    SetCurrentDiskAndLog(disk, log);
    if (m_Steps.setImageFormat) m_Steps.setImageFormat(reader->GetDvrType(), pal);
    m_Host.SetReader(std::make_unique<MultiReader>(reader, disk, log, &m_Host, pal != 0));
    return m_Host.Reader()->StartHDD1610Playback(-1);
}

bool CDvrDisks::ViewBackupHddLog(int disk, int log) {
    if (!GetDisk(disk)) return false;
    if (m_Steps.setDivision) m_Steps.setDivision(16);
    SetCurrentDiskAndLog(disk, log);
    // Set before the call, because PlayDiskLog passes the selected channel to initPlaybackScreen
    // as the first one to show.
    m_State.SetSelectedChannel(0);
    return PlayDiskLog(disk, log, 1);
}

bool CDvrDisks::IsSameDiskLog(int disk, int log) const {
    const MultiReader* reader = m_Host.Reader();
    return reader && reader->IsSameUnit(disk, log);
}

bool CDvrDisks::IsDiskBusy(int disk) const {
    std::shared_ptr<HddReader> reader = GetDisk(disk);
    // Every job opens its disk for its whole run.
    return reader && reader->IsOpen();
}

bool CDvrDisks::StartHddAnalysis(uint16_t mask, IDiskAnalysisHost* host) {
    if (GetDiskCount() == 0) return false;
    // The old job ends first, as it may be an analysis still appending to the index that the new
    // job is given.
    m_Host.DeleteReader();
    m_State.SetViewMode(VIEW_DISK_ANALYSIS);
    // The engine starts the job itself and ends it with view mode none.
    m_Host.SetReader(std::make_unique<MultiReader>(&m_Host, host, mask, m_Disks.All(), &m_Index));
    return true;
}
