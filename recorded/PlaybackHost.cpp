/*
 * Owns the one playback engine and answers its questions about play state, search hits, slider and
 * decoding from the dialog's shared state. The engine calls back into this object from its worker
 * and from its destructor, so each way of ending it joins the worker while the host is still
 * whole. Search hits and the codec are shared between threads, each under its own mutex.
 */
#include "recorded/PlaybackHost.h"

#include <algorithm>

#include "recorded/WatermarkValue.h"
#include "video/WaveletCodec.h"

CPlaybackHost::CPlaybackHost(CMainDialogState& state, CScreenTarget* screen, CWaveletCodec& codec,
                             std::function<void()> redrawNow)
    : CViewFactsLink(state),
      m_State(state),
      m_Codec(codec),
      m_Sink(screen, std::move(redrawNow)),
      m_Disks(state, *this, [this](uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode) {
          // Disk jobs decode through the same DecodeField as the engine, so both take the codec
          // mutex.
          return DecodeField(field, bytes, out, pal, modelCode, 1);
      }) {}

// Stops the engine explicitly because the callback members are declared after m_pReader and would
// be destroyed before it, while the reader's destructor still calls SetPositionSlider.
CPlaybackHost::~CPlaybackHost() {
    StopEngine();
}

void CPlaybackHost::StopEngine() {
    if (!m_pReader) return;
    m_pReader->KillThread();
    m_pReader.reset();
}

void CPlaybackHost::SetReader(std::unique_ptr<MultiReader> reader) {
    // One engine at a time: the one before is stopped and gone first.
    StopEngine();
    m_pReader = std::move(reader);
}

void CPlaybackHost::BuildCrc32Table() {
    ::BuildCrc32Table();
}

void CPlaybackHost::DeleteReader() {
    if (m_fnBusy) m_fnBusy(true);
    // Set before the join, so a worker that checks the play state already sees the stop.
    m_State.SetPlayState(PLAY_STOPPED);
    StopEngine();
    m_State.SetJobRunning(false);
    m_State.m_bConnected.store(false);
    if (m_fnBusy) m_fnBusy(false);
}

void CPlaybackHost::ReleaseDvrDisks() {
    m_Disks.ReleaseDvrDisks();
}

void CPlaybackHost::FreeHddIndex() {
    m_Disks.FreeHddIndex();
}

int CPlaybackHost::UpdateMediaTab() {
    return m_fnMediaTab ? m_fnMediaTab() : 0;
}

// Ends the worker but keeps the engine, whereas CloseLocalFile deletes it. The view mode is reset
// last.
void CPlaybackHost::StopLocalPlayback() {
    if (!m_State.IsLocalPlayback()) return;
    m_State.SetPlayState(PLAY_STOPPED);
    m_State.EnablePositionSlider(false);
    if (m_pReader) {
        m_pReader->KillThread();
        // Forgets the slot drawn last, so a later paused redraw does not pick it.
        m_pReader->SetPauseIdc(-1);
    }
    SetPositionSlider(0);
    m_Sink.RedrawNow();
    m_State.SetViewMode(VIEW_NONE);
}

void CPlaybackHost::CloseLocalFile() {
    if (!m_State.IsLocalPlayback()) return;
    DeleteReader();
    SetPositionSlider(0);
    m_State.SetViewMode(VIEW_NONE);
}

void CPlaybackHost::CancelReaderJob() {
    if (m_pReader) {
        // The cancel flag goes up before the join, so the job can see it while it winds down.
        m_pReader->RequestCancel();
        m_pReader->KillThread();
    }
    m_State.SetJobRunning(false);
}

void CPlaybackHost::SetSearchHits(std::vector<SearchHit> hits) {
    std::lock_guard<std::mutex> lock(m_csSearchHits);
    m_SearchHitArray = std::move(hits);
}

// Copies the hit out under the lock, so the caller's copy stays valid when SetSearchHits replaces
// the list. A negative or too large index gives false and leaves out untouched.
bool CPlaybackHost::GetSearchHit(int index, SearchHit& out) const {
    std::lock_guard<std::mutex> lock(m_csSearchHits);
    if (index < 0 || static_cast<size_t>(index) >= m_SearchHitArray.size()) return false;
    out = m_SearchHitArray[static_cast<size_t>(index)];
    return true;
}

void CPlaybackHost::SetPositionSlider(int pos) {
    m_nPositionSlider.store(std::clamp(pos, 0, 100));
    if (m_fnSliderPos) m_fnSliderPos(m_nPositionSlider.load());
}

int CPlaybackHost::DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode, int outputMode) {
    std::lock_guard<std::mutex> lock(CodecMutex());
    return m_Codec.DecodeField(field, bytes, out, pal ? 1 : 0, modelCode, outputMode);
}

void CPlaybackHost::ShowMessageBox(int stringId, MessageIcon icon, const std::string& arg) {
    if (m_fnMessageBox) m_fnMessageBox(stringId, icon, arg);
}
