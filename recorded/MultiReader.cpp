/*
 * Starts and stops the worker thread of a recorded-video reader, paces its pictures onto the
 * screen, turns a slider percentage into a seek target and stores records in clip files. Pictures
 * wait in a ring; a timer tick draws the slot at the read index and moves that index on, while
 * events wake a worker blocked on a pause, a slow speed or a full ring. The owner supplies the
 * play state, speed and view mode that steer all this. Timer and worker must both have ended
 * before the slots and the clip go away.
 */
#include "recorded/MultiReader.h"

#include "platform/Trace.h"
#include "recorded/AviExport.h"
#include "recorded/MotionSearch.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/PlaybackScreen.h"
#include "video/WaveletCodec.h"

namespace {
// The reader whose ring the pacing timer serves; one reader exists at a time.
std::atomic<MultiReader*> g_pServedReader{nullptr};

void PacingTimerProc() {
    if (MultiReader* r = g_pServedReader.load(std::memory_order_acquire)) r->ShowNextFrame();
}
}  // namespace

// Without an owner there is no screen either, and drawing then does nothing. A negative file size
// becomes 0, for which every seek offset is 0.
MultiReader::MultiReader(std::string path, IPlaybackOwner* owner, bool pal, int dvrType, int64_t fileSize)
    : m_pOwner(owner),
      m_pScreen(owner ? owner->GetScreen() : nullptr),
      m_strSourcePath(std::move(path)),
      m_bPal(pal),
      m_nDvrType(dvrType),
      m_nSourceSize(fileSize < 0 ? 0 : fileSize),
      m_pReadBuf(MAX_FIELD_SIZE),
      m_pMotion(std::make_unique<CMotionJob>()) {
    // The decoder may write a whole 704 x 281 picture whatever the model, so
    // every slot is that large.
    for (auto& s : m_Slots) s.picture.assign(WAVELET_OUTPUT_VALUES, 0);
}

// The order matters: the stopped state and the joined timer come first, so no tick draws from the
// slots any more, then the events release a blocked worker and KillThread ends it.
MultiReader::~MultiReader() {
    if (m_pOwner) m_pOwner->SetPlayState(PLAY_STOPPED);
    StopPacingTimer();
    m_hResumeEvent.Set();
    m_hSpeedEvent.Set();
    m_hSlotFreeEvent.Set();
    KillThread();
    // Comes after KillThread, so nothing on the worker can still be using the clip when it is
    // finished.
    if (m_Clip.IsOpen()) CloseClipFile();
    if (m_pOwner) m_pOwner->SetPositionSlider(0);
}

// A stop request outranks the owner's play state, so the worker ends even if the owner still says
// it is playing.
PlayState MultiReader::WorkerState() const {
    if (!m_Worker.ShouldRun()) return PLAY_STOPPED;
    return m_pOwner->GetPlayState();
}

// The clamp keeps the speed within what g_SpeedTable covers: +5 belongs to its entry 5 and -5 to
// its entry 11.
int MultiReader::Speed() const {
    int s = m_pOwner->GetRemoteSpeed();
    return s < -5 ? -5 : (s > 5 ? 5 : s);
}

// Puts the ring, the pacing and the events back to their starting values before the thread exists,
// so the new worker sees no leftover wake or index. While a worker is running it returns false and
// changes nothing.
bool MultiReader::StartWorker(void (*proc)(MultiReader*), bool clipSource, int hitIndex) {
    if (m_Worker.IsRunning()) return false;
    m_nStartHit = hitIndex;
    m_pOwner->SetSearchMode(false);
    m_bClipSource = clipSource;
    m_nWriteIdx = -1;
    m_nReadIdx = -1;
    m_nBaseInterval = -1;
    m_nCountdown = -1;
    if (m_pReadBuf.size() < MAX_FIELD_SIZE) m_pReadBuf.assign(MAX_FIELD_SIZE, 0);
    m_hResumeEvent.Reset();
    m_hSpeedEvent.Reset();
    m_hSlotFreeEvent.Reset();
    // Set before the start, because setting it afterwards could overwrite a ClearThreadHandle call
    // made in the meantime.
    m_bHasThread = true;
    if (!m_Worker.Start([this, proc] { proc(this); })) {
        m_bHasThread = false;
        return false;
    }
    return true;
}

bool MultiReader::StartFile1600Playback(int hitIndex) { return StartWorker(&File1600ThreadProc, false, hitIndex); }
bool MultiReader::StartFile1610Playback(int hitIndex) { return StartWorker(&File1610ThreadProc, false, hitIndex); }
bool MultiReader::StartClipFilePlayback(int hitIndex) { return StartWorker(&ClipFileThreadProc, true, hitIndex); }

void MultiReader::KillThread() {
    m_hResumeEvent.Set();
    // Each wake releases whatever the worker may block on.
    m_Worker.Stop([this] {
        m_hResumeEvent.Set();
        m_hSpeedEvent.Set();
        m_hSlotFreeEvent.Set();
    });
    m_bHasThread = false;
}

void MultiReader::Resume() { m_hResumeEvent.Set(); }

void MultiReader::SetSeekPercent(int percent) {
    m_nSeekPercent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

namespace {
// n = floor(num / den), plus one when the fraction is above one half.
int64_t RoundedQuotient(uint64_t num, uint64_t den) {
    uint64_t n = num / den, rem = num % den;
    return static_cast<int64_t>(2 * rem > den ? n + 1 : n);
}
}  // namespace

// Rounds to the nearest whole block, ties down: 25 percent of 10 blocks is 2.5, the remainder is
// exactly half, and the result is 2 blocks. The product is taken in 128 bits because size times
// percent can exceed 64.
int64_t MultiReader::ComputeSeekOffset(int64_t sourceSize, int percent) {
    if (sourceSize <= 0 || percent <= 0) return 0;
    if (percent > 100) percent = 100;
    unsigned __int128 num = static_cast<unsigned __int128>(sourceSize) * static_cast<unsigned>(percent);
    const uint64_t den = 100ull * BLOCK_SIZE;
    uint64_t n = static_cast<uint64_t>(num / den), rem = static_cast<uint64_t>(num % den);
    return static_cast<int64_t>((2 * rem > den ? n + 1 : n) * BLOCK_SIZE);
}

// Rounds the distance from the start to a multiple of 256 sectors: with a span of 1000 and 50
// percent, 50000 / 25600 is 1 with remainder 24400, which is above half, so the target is start +
// 512.
int64_t MultiReader::ComputeSeekSector(int64_t startSector, int64_t endSector, int percent) {
    if (endSector <= startSector || percent <= 0) return startSector;
    if (percent > 100) percent = 100;
    uint64_t span = static_cast<uint64_t>(endSector - startSector);
    return startSector + RoundedQuotient(span * static_cast<uint64_t>(percent), 100ull * 256) * 256;
}

void MultiReader::ComputeSeekPosition() {
    // A seek still pending keeps its target; a newer percentage is ignored until the flag has been
    // cleared.
    if (m_bSeekPending.load(std::memory_order_acquire)) return;
    const ViewMode mode = m_pOwner->GetViewMode();
    if (mode == VIEW_LOCAL_FILE) {
        m_nSeekOffset = ComputeSeekOffset(m_nSourceSize, m_nSeekPercent);
    } else if (mode == VIEW_RAW_DISK) {
        m_nSeekSector = ComputeSeekSector(m_nLogStartSector, m_nLogEndSector, m_nSeekPercent);
    } else {
        return;
    }
    // Stored last with release order, so a thread that sees the flag with acquire order also sees
    // the target written above.
    m_bSeekPending.store(true, std::memory_order_release);
}

bool MultiReader::CheckWatermarkRecord(const FieldRecordHeader& hdr, const uint8_t* video, size_t size) {
    return CheckBlockRecordWatermark(hdr, video, size);
}

// ---- frame ring ----

void MultiReader::StartPacingTimer() {
    std::lock_guard<std::mutex> lock(m_csTimer);
    if (m_nTimerId != 0) return;
    // Registered before the timer starts, so the first tick already finds its reader. With the
    // timer disabled the id is still set, and ticks can be made by hand.
    g_pServedReader.store(this, std::memory_order_release);
    if (m_bTimerEnabled && !m_Timer.Start(std::chrono::milliseconds(1), &PacingTimerProc)) {
        g_pServedReader.store(nullptr, std::memory_order_release);
        return;
    }
    m_nTimerId = 1;
}

// Callers must not hold m_csRing: the tick being joined may be waiting for it in ShowNextFrame.
// The exchange clears the served reader only if it is still this one.
void MultiReader::StopPacingTimer() {
    std::lock_guard<std::mutex> lock(m_csTimer);
    if (m_nTimerId == 0) return;
    MultiReader* self = this;
    g_pServedReader.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // Joins the timer's thread: no tick runs on this reader afterwards.
    m_Timer.Stop();
    m_nTimerId = 0;
}

// One slot stays unused, since equal indices mean empty: with the read index at 0 the ring is full
// at write index 4. After a reset the read index is -1, which no write index matches.
bool MultiReader::IsRingFull() const {
    return (m_nWriteIdx.load(std::memory_order_acquire) + 1) % FRAME_RING_SLOTS ==
           m_nReadIdx.load(std::memory_order_acquire);
}

void MultiReader::DrawSlot(int i) {
    if (i < 0 || i >= FRAME_RING_SLOTS || !m_pScreen) return;
    const FrameSlot& s = m_Slots[static_cast<size_t>(i)];
    m_pScreen->DrawPlaybackFrame(s.nChannel, s.strTimeText, s.wStatus, s.bDual != 0, s.bSecondHalf != 0,
                                 s.picture.data(), std::string());
}

// One tick either draws the slot at the read index or counts down by one. With a base interval of
// 40, a draw reloads the countdown, 40 ticks bring it to 0 and the 41st draws again. When the
// interval is -1, the slot's own nDelay is counted down instead.
void MultiReader::ShowNextFrame() {
    std::lock_guard<std::mutex> lock(m_csRing);
    if (!m_pScreen || m_pScreen->GetDivision() != 1) return;
    int r = m_nReadIdx.load(std::memory_order_acquire);
    int w = m_nWriteIdx.load(std::memory_order_acquire);
    if (r == w) {
        m_hSlotFreeEvent.Set();
        return;
    }
    if (r != -1 && (m_nCountdown.load() == 0 || m_Slots[static_cast<size_t>(r)].nDelay.load() == 0)) {
        // The countdown is left at zero, so the waiting picture is drawn on the first tick after
        // the pause.
        if (m_pOwner->GetPlayState() == PLAY_PAUSED) return;
        // Remembers the slot drawn last, which ShowPausedFrame draws again.
        m_PauseIdc.store(r, std::memory_order_release);
        DrawSlot(r);
        m_nCountdown.store(m_nBaseInterval.load());
        // Only advance when no reset emptied the ring meanwhile.
        int expected = r;
        m_nReadIdx.compare_exchange_strong(expected, (r + 1) % FRAME_RING_SLOTS, std::memory_order_acq_rel);
        if (!IsRingFull()) m_hSlotFreeEvent.Set();
        return;
    }
    if (m_nCountdown.load() > 0) {
        m_nCountdown.fetch_sub(1);
    } else if (r != -1 && m_Slots[static_cast<size_t>(r)].nDelay.load() > 0) {
        m_Slots[static_cast<size_t>(r)].nDelay.fetch_sub(1);
    }
}

// Setting both indices to -1 makes them equal, which the next tick takes as an empty ring. The
// speed event ends a slow-speed wait early.
void MultiReader::ResetFrameRing() {
    std::lock_guard<std::mutex> lock(m_csRing);
    m_hSpeedEvent.Set();
    m_nWriteIdx.store(-1, std::memory_order_release);
    m_nReadIdx.store(-1, std::memory_order_release);
    m_nCountdown.store(m_nBaseInterval.load());
    const PlayState state = m_pOwner->GetPlayState();
    // A motion search starts from the picture shown last, so leaving keeps it.
    if (state != PLAY_SMART_SEARCH) m_PauseIdc.store(-1, std::memory_order_release);
    if (state != PLAY_PAUSED) m_hSlotFreeEvent.Set();
}

// Takes the slot drawn last, else the one at the read index, else slot 0, whose picture is blank
// until one has been stored there.
void MultiReader::ShowPausedFrame() {
    {
        std::lock_guard<std::mutex> lock(m_csRing);
        if (m_PauseIdc.load() == -1) m_PauseIdc.store(m_nReadIdx.load());
        if (m_PauseIdc.load() == -1) {
            m_nReadIdx.store(0);
            m_PauseIdc.store(0);
        }
        DrawSlot(m_PauseIdc.load());
    }
    // Called after the lock is released, so a repaint does not hold up a tick or a reset.
    if (m_pScreen) m_pScreen->RedrawNow();
}

// ---- clip writer ----

int MultiReader::OpenClipFile(const std::string& timeText) {
    std::string error;
    return m_Clip.Open(m_pOwner->GetFullPath(), timeText, m_bPal, &error) ? 1 : 0;
}

// Opens the clip on the first record. A full clip is closed and the same record is tried once more
// in a new one, so it is not lost at the change. Only WRITTEN gives true, and only FAILED shows a
// message.
bool MultiReader::WriteClipRecord(int channel, uint8_t partner, uint16_t status, const uint8_t* data, uint32_t size,
                                  const FieldRecordHeader& /*blockHeader*/, const std::string& timeText) {
    if (!m_Clip.IsOpen() && !OpenClipFile(timeText)) return false;
    const bool watermark = m_pOwner->IsWatermarkOn();
    const uint16_t mask = m_pOwner->GetPlaybackSaveMask();
    CClipWriter::WriteResult r = m_Clip.Write(channel, partner, status, data, size, timeText, mask, watermark);
    if (r == CClipWriter::FULL) {
        // The trailer holds 40,000 records: finish this clip and go on in the next.
        CloseClipFile();
        if (!OpenClipFile(timeText)) return false;
        r = m_Clip.Write(channel, partner, status, data, size, timeText, mask, watermark);
    }
    if (r == CClipWriter::FAILED)
        m_pOwner->ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, m_Clip.Path());
    return r == CClipWriter::WRITTEN;
}

void MultiReader::CloseClipFile() {
    if (!m_Clip.IsOpen()) return;
    // Copied before Finish, so the message can name the clip whatever Finish does to the writer's
    // path.
    std::string path = m_Clip.Path();
    if (!m_Clip.Finish(static_cast<uint16_t>(m_nDvrType), m_pOwner->IsWatermarkOn()))
        m_pOwner->ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, path);
}
