// Playback of a clip file through the position table of its trailer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "recorded/ClipFile.h"
#include "recorded/FileRead.h"
#include "recorded/FilesInUse.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/PlaybackScreen.h"
#include "video/ChannelStatus.h"

void ClipFileThreadProc(MultiReader* reader) { reader->PlayClipFile(); }

// Plays the clip one record per pass: apply a waiting seek, hold while paused, read the header,
// decode and show the picture if one of its channels is on screen, then step the index. A stop, a
// failed read, a record that does not fit or the end without auto repeat leaves the loop for
// finish().
void MultiReader::PlayClipFile() {
    CFileInUseLock inUse;
    int fd = -1;
    if (inUse.Acquire(m_strSourcePath)) fd = ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    // Covers both a lock that was not granted and a failed open. There is no descriptor to close
    // yet, so finish() is not used here.
    if (fd < 0) {
        EndPlayback(true);
        return;
    }
    auto finish = [&] {
        ::close(fd);
        EndPlayback(true);
    };

    // Start record: the picture on screen, else the chosen hit.
    int64_t startRecord = -1;
    int pause = m_PauseIdc.load();
    // The value is a ring slot, not a record number. The record number is in position[1], where
    // the single-picture branch below stores it, so it must be read before new pictures overwrite
    // the slots.
    if (pause >= 0 && pause < FRAME_RING_SLOTS) {
        startRecord = m_Slots[static_cast<size_t>(pause)].position[1];
    } else if (m_nStartHit >= 0) {
        SearchHit hit;
        // For a clip file nPositionA of a hit is used as a record number, like position[1] above.
        if (m_pOwner->GetSearchHit(m_nStartHit, hit)) startRecord = hit.nPositionA;
    }

    struct stat st {};
    ClipIndex idx;
    if (::fstat(fd, &st) != 0 ||
        !ReadClipIndex(static_cast<uint64_t>(st.st_size),
                       [fd](uint64_t off, void* buf, size_t n) { return ReadAtFd(fd, off, buf, n); }, idx)) {
        m_pOwner->ShowMessageBox(IDS_CLIP_NOT_DOWNLOADED, MessageIcon::Exclamation, std::string());
        finish();
        return;
    }
    m_nDvrType = idx.wModelCode;
    StartPacingTimer();

    const int64_t n = idx.nCount;
    int64_t index = WorkerState() == PLAY_REVERSE ? n - 1 : 0;
    // A start record outside 0 to n - 1 is ignored, and play begins at the first record, or at the
    // last one in reverse.
    if (startRecord >= 0 && startRecord < n) index = startRecord;
    bool forward = true;
    uint32_t prevSecond = 0;

    while (!WorkerStopped()) {
        if (m_bSeekPending.load(std::memory_order_acquire)) {
            int p = m_nSeekPercent.load();
            m_pOwner->SetPositionSlider(p);
            // With 200 records, 50 percent gives record 100. At 100 percent the product is 200,
            // and the modulo brings it back to record 0, so the index stays inside the table.
            index = (int64_t(p) * n / 100) % n;
            m_bSeekPending.store(false, std::memory_order_release);
        }
        int state = WorkerState();
        if (state == PLAY_PAUSED) {
            if (!WaitWhilePaused()) break;
            // Going back to the top picks up a seek or a new direction set during the pause before
            // any record is read.
            continue;
        }
        // Holds the direction for the whole pass. The checks after the decode and in the advance
        // compare it with the live state, which another thread may have changed by then.
        forward = state != PLAY_REVERSE;

        uint8_t raw[CLIP_RECORD_HEADER_SIZE];
        ClipRecordHeader h;
        const uint64_t at = idx.positions[static_cast<size_t>(index)];
        // Only the header is read at first, so a record of channels that are not on screen costs
        // no data read and no decode.
        if (ReadAtFd(fd, at, raw, sizeof(raw)) != sizeof(raw) || !ClipRecordHeader::Read(raw, sizeof(raw), h)) break;
        const bool dual = h.IsDual();
        const int partner = h.Partner();
        const bool ownRight = h.OwnIsRight();
        const bool ownCell = m_pScreen->GetScreenPosition(h.nChannel) >= 0;
        const bool partnerCell = dual && m_pScreen->GetScreenPosition(partner) >= 0;
        // Bit 1 of nWhich stands for the record's own channel and bit 2 for its partner. A half
        // counts only when its bit is set and its channel has a place on the screen.
        const bool shown = (ownCell && (h.nWhich & 1)) || (partnerCell && (h.nWhich & 2));

        if (shown) {
            const int division = m_pScreen->GetDivision();
            // The wait is inside the shown branch, so records of hidden channels are passed over
            // without pacing.
            SlowSpeedWait(Speed(), division != 1);
            // A size of 0, above the field buffer or past the trailer: the file is not whole.
            if (!ClipRecordFits(idx, static_cast<uint32_t>(index), h)) {
                m_pOwner->ShowMessageBox(IDS_CLIP_NOT_DOWNLOADED, MessageIcon::Exclamation, std::string());
                break;
            }
            // Needs the fit check above first: dwDataSize comes from the file and decides how many
            // bytes go into m_pReadBuf.
            if (ReadAtFd(fd, at + CLIP_RECORD_HEADER_SIZE, m_pReadBuf.data(), h.dwDataSize) != h.dwDataSize) break;
            std::string timeText = FormatTimeText(h.wYear, h.wMonth, h.wDay, h.wHour, h.wMinute, h.wSecond);

            // With a single picture the frames go through the ring to a separate reader. With
            // several, each one is drawn here directly from the scratch picture.
            if (division == 1) {
                int slotIdx = 0;
                for (;;) {
                    int w = m_nWriteIdx.load(std::memory_order_acquire);
                    int r = m_nReadIdx.load(std::memory_order_acquire);
                    slotIdx = (w + 1) % FRAME_RING_SLOTS;
                    // The ring is full when the next slot is the one being read, so one slot
                    // always stays unfilled. A read index of -1 means nothing was queued yet and
                    // matches no slot.
                    if (WorkerStopped() || slotIdx != r) break;
                    m_PauseIdc.store(r, std::memory_order_release);
                    m_hSlotFreeEvent.Wait();
                }
                int delay = 0;
                // Zero stands for no earlier record and gives no delay. Within the same second the
                // delay is 15, one second apart gives 1000 / 17 = 58, and three give 176. Four
                // would give 235 and are cut to 180, as is the jump from 59 to 0.
                if (prevSecond != 0) {
                    if (h.wSecond == prevSecond)
                        delay = 15;
                    else
                        delay = std::abs(int(h.wSecond) - int(prevSecond)) * 1000 / 17;
                }
                if (delay > 180) delay = 180;
                prevSecond = h.wSecond;
                FrameSlot& slot = m_Slots[static_cast<size_t>(slotIdx)];
                // Decodes straight into the slot. The reader does not learn of it until the write
                // index moves below.
                int ok = m_pOwner->DecodeField(m_pReadBuf.data(), static_cast<int>(h.dwDataSize), slot.picture.data(),
                                               m_bPal, m_nDvrType, 1);
                if (ok == 1) {
                    int st2 = WorkerState();
                    // The state may have changed during the decode. A picture of the old direction
                    // is not queued, and the ring is reset so that older ones are dropped with it.
                    if ((st2 == PLAY_FORWARD && forward) || (st2 == PLAY_REVERSE && !forward)) {
                        bool commit = true;
                        if (!dual) {
                            slot.nChannel = h.nChannel;
                            slot.wStatus = h.wStatus;
                            slot.bDual = 0;
                            slot.bSecondHalf = 0;
                        } else if (ownCell) {
                            slot.nChannel = h.nChannel;
                            slot.wStatus = static_cast<uint16_t>(h.wStatus & CHANNEL_OWN_BITS);
                            slot.bDual = 1;
                            slot.bSecondHalf = ownRight ? 1 : 0;
                        } else if (partnerCell) {
                            slot.nChannel = partner;
                            // A dual record packs two statuses into one word, the partner's from
                            // bit 4 up: 0x0021 gives the partner 2.
                            slot.wStatus = static_cast<uint16_t>(h.wStatus >> 4);
                            slot.bDual = 1;
                            // The partner has the half that the own channel does not: when the own
                            // channel is on the right, the partner is the first half.
                            slot.bSecondHalf = ownRight ? 0 : 1;
                        } else {
                            commit = false;
                        }
                        if (commit) {
                            slot.strTimeText = timeText;
                            slot.position[0] = 0;
                            slot.position[1] = static_cast<uint32_t>(index);
                            slot.position[2] = slot.position[3] = 0;
                            slot.nDelay.store(delay);
                            // Must come after all slot fields are filled: the release store is
                            // what hands the finished slot to the reader.
                            m_nWriteIdx.store(slotIdx, std::memory_order_release);
                            int expected = -1;
                            // Starts the reader at slot 0 only if it still waits at -1. Otherwise
                            // the exchange fails and leaves its index alone.
                            m_nReadIdx.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
                        }
                    } else {
                        ResetFrameRing();
                    }
                }
            } else {
                uint32_t* scratch = m_pScreen->GetScratchPicture();
                if (scratch && m_pOwner->DecodeField(m_pReadBuf.data(), static_cast<int>(h.dwDataSize), scratch,
                                                     m_bPal, m_nDvrType, 1) == 1) {
                    // One decode serves both halves: each call draws the half of its own channel
                    // from the same scratch picture.
                    if (h.nWhich & 1)
                        m_pScreen->DrawPlaybackFrame(
                            h.nChannel, timeText,
                            dual ? static_cast<uint16_t>(h.wStatus & CHANNEL_OWN_BITS) : h.wStatus, dual, ownRight,
                            nullptr, {});
                    if (dual && (h.nWhich & 2))
                        m_pScreen->DrawPlaybackFrame(partner, timeText, static_cast<uint16_t>(h.wStatus >> 4), true,
                                                     !ownRight, nullptr, {});
                }
            }
        }

        // Advance.
        const int s = Speed();
        const bool autoRepeat = m_pOwner->IsAutoRepeat();
        if (forward) {
            // The extra skip applies only if the state is still forward; the normal step of one
            // follows in either case. With 100 records, index 98 and a table entry of 4, the index
            // becomes 106, which counts as the end.
            if (WorkerState() == PLAY_FORWARD && s > 0) index += 2 * g_SpeedTable[static_cast<size_t>(s)];
            if (index < n - 1) {
                ++index;
            } else {
                if (!autoRepeat) break;
                index = 0;
            }
        } else {
            // Reverse skips by the speed number itself, not by the table: at speed 3, index 50
            // goes to 47 and then to 46.
            if (WorkerState() == PLAY_REVERSE && s > 0) index -= s;
            if (index > 1) {
                --index;
            } else {
                if (!autoRepeat) break;
                index = n - 1;
            }
        }
        // For a clip file this holds the record number, not a byte offset.
        m_nCurBlockOffset = static_cast<uint32_t>(index);
        // The slider is left alone while the user drags it, or playback would pull it away. The
        // index is below n here, so the value runs from 0 to 99.
        if (!m_pOwner->IsPositionSliderDragging()) m_pOwner->SetPositionSlider(static_cast<int>(index * 100 / n));
    }
    finish();
}
