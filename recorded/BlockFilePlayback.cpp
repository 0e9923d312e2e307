// Playback of local block files, type 1600 and type 1610: one algorithm, with
// the differences of the two record layouts as branches.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "recorded/AlignedBlock.h"
#include "recorded/ClipFile.h"
#include "recorded/FileRead.h"
#include "recorded/FilesInUse.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/PlaybackScreen.h"
#include "video/ChannelStatus.h"

void File1600ThreadProc(MultiReader* reader) { reader->PlayBlockFile(false); }
void File1610ThreadProc(MultiReader* reader) { reader->PlayBlockFile(true); }

// Loops because a wake-up alone proves nothing: the state is read again after each one. False
// tells the caller that the worker has to end.
bool MultiReader::WaitWhilePaused() {
    while (WorkerState() == PLAY_PAUSED) m_hResumeEvent.Wait();
    return !WorkerStopped();
}

// Turns the play state into a direction between two records. A pause blocks here and leaves
// forward as it was, so the record in hand goes on in the old direction and a change made during
// the pause is seen at the next call. False ends the walk through the records.
bool MultiReader::FollowPlayState(bool& forward) {
    const int state = WorkerState();
    if (state == PLAY_FORWARD) {
        forward = true;
    } else if (state == PLAY_REVERSE) {
        forward = false;
    } else if (state == PLAY_PAUSED) {
        if (!WaitWhilePaused()) return false;
    } else {
        return false;
    }
    return true;
}

// Slow speeds are negative and index the table from entry 7 up, as milliseconds: -1 reads entry 7,
// -3 entry 9. Speeds from 1 up index the same table in PlayBlockFile as a number of blocks. With a
// single cell there is no wait until the ring holds its first picture.
void MultiReader::SlowSpeedWait(int speed, bool multiCell) {
    if (speed > -1) return;
    if (multiCell || m_nWriteIdx.load(std::memory_order_acquire) != -1)
        m_hSpeedEvent.WaitFor(std::chrono::milliseconds(g_SpeedTable[static_cast<size_t>(6 - speed)]));
}

bool MultiReader::PublishBlockPicture(const FieldRecordHeader& hdr, uint16_t status, uint8_t* field, uint32_t size,
                                      bool forward, uint32_t posBlock, uint32_t posRecord, uint32_t posWord2) {
    if (hdr.nInterval != m_nBaseInterval.load()) {
        m_nBaseInterval.store(hdr.nInterval);
        m_nCountdown.store(hdr.nInterval);
    }
    const int dvrType = m_nDvrType;
    int n = 0;
    // The newest picture is held back, and the picture on screen is kept for a pause.
    for (;;) {
        int w = m_nWriteIdx.load(std::memory_order_acquire);
        int r = m_nReadIdx.load(std::memory_order_acquire);
        int p = m_PauseIdc.load(std::memory_order_acquire);
        // An empty ring has w at -1, which makes n 0, the very slot the read index is set to
        // below.
        n = (w + 1) % FRAME_RING_SLOTS;
        if (WorkerStopped() || !((n == r && w != -1) || (n == p && r != -1))) break;
        m_hSlotFreeEvent.Wait();
    }
    FrameSlot& slot = m_Slots[static_cast<size_t>(n)];
    // The picture is decoded straight into the slot before the write index names it, so a failed
    // decode publishes nothing and the next picture takes the same slot.
    int ok = m_pOwner->DecodeField(field, static_cast<int>(size), slot.picture.data(), m_bPal, dvrType, 1);
    if (ok != 1) return false;
    const bool dual = hdr.IsDual(dvrType);
    // When the field's own channel has no cell, the picture is published for the partner: second
    // half, with the partner's status bits moved down by 4, so 0x30 becomes 0x03.
    if (dual && m_pScreen->GetScreenPosition(hdr.nChannel) < 0) {
        slot.nChannel = hdr.Partner();
        slot.bSecondHalf = 1;
        slot.wStatus = static_cast<uint16_t>(status >> 4);
    } else {
        slot.nChannel = hdr.nChannel;
        slot.bSecondHalf = 0;
        slot.wStatus = dual ? static_cast<uint16_t>(status & CHANNEL_OWN_BITS) : status;
    }
    slot.bDual = dual ? 1 : 0;
    slot.strTimeText = TimeTextFromSeconds(hdr.dwSeconds);
    slot.nDelay.store(-1);
    slot.position[0] = posBlock;
    slot.position[1] = posRecord;
    slot.position[2] = posWord2;
    slot.position[3] = 0;
    int state = WorkerState();
    if (state == PLAY_PAUSED || (state == PLAY_FORWARD && forward) || (state == PLAY_REVERSE && !forward)) {
        // The release store comes after the slot is filled, so a reader that sees the index also
        // sees the whole picture. The exchange moves the read index from -1 to 0 for the first
        // picture only; later it fails and leaves the reader's index alone.
        m_nWriteIdx.store(n, std::memory_order_release);
        int expected = -1;
        m_nReadIdx.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    } else {
        // The operator reversed, stopped or left while this one was decoded.
        ResetFrameRing();
    }
    return true;
}

// Common way out of the worker. A state that is already stopped or smart search is left alone, so
// this end does not overwrite it. The start hit is cleared, or the next playback would begin at
// the old one. PlayBlockFile asks for the view mode reset with type 1610 only.
void MultiReader::EndPlayback(bool resetViewMode) {
    const PlayState state = m_pOwner->GetPlayState();
    if (state != PLAY_STOPPED && state != PLAY_SMART_SEARCH) m_pOwner->SetPlayState(PLAY_STOPPED);
    StopPacingTimer();
    m_nStartHit = -1;
    ClearThreadHandle();
    if (resetViewMode) m_pOwner->SetViewMode(VIEW_NONE);
}

// The outer loop chooses a block and the inner one walks its records with the offset cur. counter
// decides the end and the wrap, filePos is where the next block is read, and both have to move
// together. Forward, a record's length leads to the next one; in reverse, the walk starts at the
// block's last record and follows the previous offsets.
void MultiReader::PlayBlockFile(bool b1610) {
    const int type = b1610 ? DVR_TYPE_1610 : DVR_TYPE_1600;
    const uint32_t hs = RecordHeaderSize(type);
    const int64_t BLK = BLOCK_SIZE;
    m_nDvrType = type;
    CFileInUseLock inUse;
    int fd = -1;
    // Only whole blocks are data: a converted disk file carries a 16-byte trailer behind them.
    int64_t size = m_nSourceSize - m_nSourceSize % BLK;
    // A file that cannot be acquired leaves fd at -1 and so takes the same way out as one that
    // cannot be opened.
    if (inUse.Acquire(m_strSourcePath)) fd = ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        // If the file is now shorter than the noted size, the smaller size counts, again in whole
        // blocks. A file that has grown is played up to the noted size.
        if (::fstat(fd, &st) == 0 && st.st_size < size) size = st.st_size - st.st_size % BLK;
    }
    if (fd < 0 || size < BLK) {
        if (fd >= 0) ::close(fd);
        EndPlayback(b1610);
        return;
    }

    CAlignedBlock block(BLOCK_SIZE);
    std::vector<uint8_t> ownBuf;
    if (b1610) ownBuf.assign(MAX_FIELD_SIZE, 0);
    std::vector<uint8_t>& field = b1610 ? ownBuf : m_pReadBuf;

    int64_t counter = 0, filePos = 0, blockStart = 0, pendingRecord = 0;
    if (m_nStartHit >= 0) {
        SearchHit hit;
        // Position A, rounded down, gives the block to start with; position B is kept until that
        // block is loaded and then picks the record. A hit beyond the data starts playback at the
        // beginning.
        if (m_pOwner->GetSearchHit(m_nStartHit, hit) && int64_t(hit.nPositionA) < size) {
            counter = filePos = int64_t(hit.nPositionA) - int64_t(hit.nPositionA) % BLK;
            pendingRecord = hit.nPositionB;
        }
    }
    StartPacingTimer();

    bool forward = WorkerState() != PLAY_REVERSE;
    bool skip = false;
    int malformed = 0;
    bool endAll = false;

    while (!endAll && !WorkerStopped()) {
        if (b1610 && !WaitWhilePaused()) break;
        const bool autoRepeat = m_pOwner->IsAutoRepeat();
        if (counter >= size) {
            if (!autoRepeat) break;
            counter = filePos = 0;
        }
        int s = Speed();
        // Fast forward: a table entry of 4 jumps 4 blocks. skip is cleared first, so the next pass
        // plays a block instead of jumping again. A jump past the end sets counter to size, which
        // the test above turns into the end or the wrap.
        if (skip && WorkerState() == PLAY_FORWARD && s >= 1) {
            skip = false;
            int64_t k = g_SpeedTable[static_cast<size_t>(s)] * BLK;
            if (counter + k > size) {
                counter = size;
            } else {
                filePos += k;
                counter += k;
            }
            continue;
        }
        // Reverse steps back before it reads, since counter still stands at the block played last.
        if (!forward) {
            if (counter <= BLK) {
                if (!autoRepeat) break;
                counter = size - BLK;
            } else {
                counter -= BLK;
            }
            filePos = counter;
            // The fast jump comes on top of the single step. With counter at block 10 and a table
            // entry of 4, the step gives 9, the jump 5, and the next pass steps to block 4 and
            // plays it.
            if (skip && WorkerState() == PLAY_REVERSE && s >= 1) {
                skip = false;
                int64_t k = g_SpeedTable[static_cast<size_t>(s)] * BLK;
                if (counter - k > BLK) {
                    filePos -= k;
                    counter -= k;
                } else {
                    if (!autoRepeat) break;
                    counter = filePos = size - BLK;
                }
                continue;
            }
        }

        blockStart = filePos;
        LoadBlockAt(fd, blockStart, block.data());
        BlockHeader bh;
        BlockHeader::Read(block.data(), BLOCK_SIZE, bh);
        uint64_t cur = WorkerState() == PLAY_REVERSE ? bh.dwLastRecordOffset : BLOCK_HEADER_SIZE;
        if (pendingRecord) {
            // A start record outside this block's record area is dropped, and the block plays from
            // its usual entry point.
            if (pendingRecord >= blockStart + BLOCK_HEADER_SIZE && pendingRecord < blockStart + BLK)
                cur = static_cast<uint64_t>(pendingRecord - blockStart);
            pendingRecord = 0;
        }

        bool restartBlockLoop = false;
        // The block's records are over (no tag, or no whole record where one should be).
        auto recordsOver = [&] {
            if (!b1610) return;  // the block loop goes on with the next block
            if (blockStart + BLK >= size) {
                if (!m_pOwner->IsAutoRepeat()) {
                    endAll = true;
                    return;
                }
                counter = filePos = 0;
                restartBlockLoop = true;
                return;
            }
            filePos = blockStart + BLK;
            // In reverse counter stays at this block, because the outer loop steps back from it
            // and sets filePos anew.
            if (forward) counter = blockStart + BLK;
        };

        while (!WorkerStopped()) {
            // A seek is taken up between two records: the target is rounded down to its block,
            // which is loaded in place without leaving this loop. A target outside the data counts
            // as the end of the file.
            if (m_bSeekPending.load(std::memory_order_acquire)) {
                m_pOwner->SetPositionSlider(m_nSeekPercent);
                int64_t b = m_nSeekOffset.load();
                if (b >= size || b < 0) {
                    counter = size;
                    m_bSeekPending.store(false, std::memory_order_release);
                    skip = false;
                    break;
                }
                b -= b % BLK;
                LoadBlockAt(fd, b, block.data());
                BlockHeader::Read(block.data(), BLOCK_SIZE, bh);
                cur = WorkerState() == PLAY_REVERSE ? bh.dwLastRecordOffset : BLOCK_HEADER_SIZE;
                blockStart = counter = filePos = b;
                m_bSeekPending.store(false, std::memory_order_release);
                // With a single cell the queued pictures belong to the old position and are
                // dropped; several cells are drawn directly, without the ring.
                if (m_pScreen->GetDivision() == 1) ResetFrameRing();
            }

            BlockRecord rec;
            // cur has 64 bits and is tested before it is narrowed, so a huge offset cannot wrap to
            // one inside the block.
            if (cur >= BLOCK_SIZE ||
                !ReadBlockRecord(block.data(), BLOCK_SIZE, static_cast<uint32_t>(cur), type, false, rec)) {
                recordsOver();
                break;
            }
            if (!FollowPlayState(forward)) break;

            const FieldRecordHeader& h = rec.hdr;
            const int division = m_pScreen->GetDivision();
            const bool ownCell = m_pScreen->GetScreenPosition(h.nChannel) >= 0;
            const bool partnerCell = b1610 && m_pScreen->GetScreenPosition(h.Partner()) >= 0;
            const bool isMalformed = h.dwVideoSize > MAX_FIELD_SIZE || (h.dwVideoSize == 0 && h.dwAudioSize == 0);
            bool shown = (h.dwVideoSize > 0 && ownCell) || partnerCell;
            // Type 1600 passes over malformed records as if their channel were hidden; only type
            // 1610 gets to the count below.
            if (!b1610 && isMalformed) shown = false;
            const uint64_t recEnd = cur + h.RecordLength(type);

            if (shown) {
                SlowSpeedWait(Speed(), division != 1);
                if (isMalformed) {
                    // The first 31 malformed records are stepped over and the 32nd ends playback
                    // with the message. The count runs over the whole playback, not per block.
                    if (malformed > 30) {
                        m_pOwner->ShowMessageBox(IDS_CANNOT_PLAY_MEDIA, MessageIcon::Exclamation, std::string());
                        endAll = true;
                        break;
                    }
                    ++malformed;
                    // The video size is left out of the step, as it is zero or beyond the limit
                    // here.
                    cur += hs + RECORD_EXT_SIZE + uint64_t(h.dwAudioSize);
                    continue;
                }
                if (recEnd > BLOCK_SIZE) {
                    // Sizes that leave the block: nothing more of it can be trusted.
                    recordsOver();
                    break;
                }
                // By now the field is known to be no larger than MAX_FIELD_SIZE and the record to
                // end inside the block. The watermark restore gets this copy, not the loaded
                // block.
                std::memcpy(field.data(), rec.pVideo, h.dwVideoSize);
                if (b1610 && h.dwTag == TAG_WWFD) {
                    // The check needs the field as it was stored, so it comes before the restore.
                    // A failed check ends the playback.
                    if (!CheckWatermarkRecord(h, field.data(), h.dwVideoSize)) {
                        m_pOwner->ShowMessageBox(IDS_BROKEN_WATERMARK, MessageIcon::Exclamation, std::string());
                        endAll = true;
                        break;
                    }
                    RestoreWatermarkedField(h, field.data(), h.dwVideoSize);
                }
                const uint16_t status = rec.ext.wStatus;
                if (division == 1) {
                    // Type 1610 notes where the record starts, type 1600 where it ends: for a
                    // record of length 50 at offset 100 of its block, that is blockStart + 100 or
                    // blockStart + 150.
                    uint32_t posRecord = static_cast<uint32_t>(b1610 ? blockStart + int64_t(cur) : blockStart + int64_t(recEnd));
                    PublishBlockPicture(h, status, field.data(), h.dwVideoSize, forward,
                                        static_cast<uint32_t>(blockStart), posRecord);
                } else {
                    std::string timeText = TimeTextFromSeconds(h.dwSeconds);
                    uint32_t* scratch = m_pScreen->GetScratchPicture();
                    if (scratch &&
                        m_pOwner->DecodeField(field.data(), static_cast<int>(h.dwVideoSize), scratch, m_bPal, type, 1) == 1) {
                        // One decoded dual field can fill two cells, so it is decoded once and
                        // drawn for each of its channels that is on screen.
                        if (h.IsDual(type)) {
                            if (ownCell)
                                m_pScreen->DrawPlaybackFrame(h.nChannel, timeText, status & CHANNEL_OWN_BITS, true,
                                                             false, nullptr, {});
                            if (partnerCell)
                                m_pScreen->DrawPlaybackFrame(h.Partner(), timeText, static_cast<uint16_t>(status >> 4),
                                                             true, true, nullptr, {});
                        } else {
                            m_pScreen->DrawPlaybackFrame(h.nChannel, timeText, status, false, false, nullptr, {});
                        }
                    }
                }
            }

            if (forward) {
                cur = recEnd;
            } else {
                const int32_t prev = rec.ext.nPrevOffset;
                // Only strictly backward steps inside the block: a corrupt offset must not loop.
                if (prev < 1 || uint64_t(prev) >= cur || uint32_t(prev) < BLOCK_HEADER_SIZE) break;
                cur = static_cast<uint64_t>(prev);
            }
            if (b1610) {
                m_nCurBlockOffset = static_cast<uint32_t>(blockStart);
                if (!m_pOwner->IsPositionSliderDragging())
                    m_pOwner->SetPositionSlider(static_cast<int>(blockStart * 100 / size));
                // Type 1610 toggles skip per record and once more after the block. Played forward
                // from false, a block of 4 records leaves it true and a fast speed jumps next; a
                // block of 5 leaves it false.
                skip = !skip;
            }
        }
        if (endAll || WorkerStopped()) break;
        if (restartBlockLoop) continue;
        if (!b1610) {
            if (!m_pOwner->IsPositionSliderDragging())
                m_pOwner->SetPositionSlider(static_cast<int>(std::min<int64_t>(counter, size) * 100 / size));
            // Type 1600 moves forward here, whatever ended the record loop; in reverse the step is
            // taken at the top of the outer loop.
            if (forward) {
                filePos = blockStart + BLK;
                counter += BLK;
            }
        }
        // For type 1600 this is the only toggle, so at fast speeds one block is played between two
        // jumps.
        skip = !skip;
    }
    ::close(fd);
    EndPlayback(b1610);
}
