// Playback of one log of a raw DVR disk, block by block through the disk's
// reader, with the saved channels written into a clip as they are played.
#include <cstring>
#include <thread>

#include "recorded/ClipFile.h"
#include "recorded/DiskLog.h"
#include "recorded/HddReader.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/PlaybackScreen.h"

void HDD1610FThreadProc(MultiReader* reader) { reader->PlayDiskLog(); }

// Delegates first, while disk is still set: its type is read before the body moves the pointer
// away. A null disk leaves the log's sector range as the delegated constructor set it, and
// PlayDiskLog then ends with the not-found message.
MultiReader::MultiReader(std::shared_ptr<HddReader> disk, int diskIndex, int logIndex, IPlaybackOwner* owner,
                         bool pal)
    : MultiReader(std::string(), owner, pal, disk ? disk->GetDvrType() : DVR_TYPE_1610, 0) {
    m_pDisk = std::move(disk);
    m_nDiskIndex = diskIndex;
    m_nLogIndex = logIndex;
    if (m_pDisk) {
        LogSpan span = m_pDisk->Span(logIndex);
        m_nLogStartSector = static_cast<int64_t>(span.nFirst);
        m_nLogEndSector = static_cast<int64_t>(span.nEnd);
    }
}

bool MultiReader::StartHDD1610Playback(int hitIndex) { return StartWorker(&HDD1610FThreadProc, true, hitIndex); }

// The product is formed in long double, as part * 100 could overflow 64 bits. An empty whole gives
// 0 instead of a division by zero; 3 of 8 gives 37.5.
double MultiReader::ComputePercent(uint64_t part, uint64_t whole) {
    if (whole == 0) return 0.0;
    return static_cast<double>(static_cast<long double>(part) * 100.0L / static_cast<long double>(whole));
}

// Two nested walks: the outer loop moves cur, an absolute disk sector, from block to block, and
// the inner loop moves off, a byte offset, from record to record inside the loaded block. Stop and
// seek requests are polled in the inner loop, so they take effect between records. Jumps only
// change cur and go round again, which leaves both ends of the log to the tests at the top.
void MultiReader::PlayDiskLog() {
    const LogSpan span{static_cast<uint64_t>(m_nLogStartSector), static_cast<uint64_t>(m_nLogEndSector)};
    const uint64_t S = span.nFirst, E = span.nEnd, BLK = SECTORS_PER_BLOCK;
    bool forward = WorkerState() != PLAY_REVERSE;
    if (!m_pDisk || !m_pDisk->Open()) {
        m_pOwner->ShowMessageBox(IDS_FILE_NOT_FOUND_RELOAD, MessageIcon::Exclamation, std::string());
        EndPlayback(true);
        return;
    }
    StartPacingTimer();

    std::vector<uint8_t> block(BLOCK_SIZE);
    std::vector<uint8_t>& field = m_pReadBuf;
    uint64_t cur = S;
    bool skip = false;
    // Reads the block at a sector; what was not read is zero, so the walk ends there.
    auto load = [&](uint64_t sector) {
        int64_t sectors = m_pDisk->ReadSectorsAt(sector, block.data(), BLOCK_SIZE);
        size_t got = static_cast<size_t>(sectors) * RAW_SECTOR_SIZE;
        if (got < BLOCK_SIZE) std::memset(block.data() + got, 0, BLOCK_SIZE - got);
    };
    // A reverse walk enters a block at its last record, whose offset the block header holds; a
    // forward walk enters right after the header. Call it only after load, since it reads the
    // loaded block.
    auto walkStart = [&]() -> uint64_t {
        BlockHeader bh;
        BlockHeader::Read(block.data(), BLOCK_SIZE, bh);
        return WorkerState() == PLAY_REVERSE ? bh.dwLastRecordOffset : BLOCK_HEADER_SIZE;
    };

    while (!WorkerStopped()) {
        const bool repeat = m_pOwner->IsAutoRepeat();
        // E is the first sector after the log. Forward skips and seeks that leave the log set cur
        // to E, so this one test ends playback or, with auto-repeat, starts over.
        if (cur >= E) {
            if (!repeat) break;
            cur = S;
        }
        const int s = Speed();
        // Fast play alternates: one block is played, then k sectors are jumped. With a table value
        // of 4, block 0 is played, cur steps to block 1, the jump leads to 5, and 10 follows.
        if (skip && WorkerState() == PLAY_FORWARD && s >= 1) {
            skip = false;
            const uint64_t k = uint64_t(g_SpeedTable[static_cast<size_t>(s)]) * BLK;
            cur = cur + k <= E ? cur + k : E;
            continue;
        }
        if (!forward) {
            // The block at the start is not played in reverse.
            if (cur <= S) {
                if (!repeat) break;
                cur = span.LastBlock();
            }
            if (skip && WorkerState() == PLAY_REVERSE && s >= 1) {
                skip = false;
                const uint64_t k = uint64_t(g_SpeedTable[static_cast<size_t>(s)]) * BLK;
                // Compared as a sum, because cur - k could wrap round in unsigned arithmetic near
                // the start of a log. With a table value of 4, block 20 is followed by 15.
                if (cur >= S + k) {
                    cur -= k;
                } else {
                    if (!repeat) break;
                    cur = span.LastBlock();
                }
                continue;
            }
        }

        load(cur);
        uint64_t off = walkStart();
        bool seekedToEnd = false;
        while (!WorkerStopped()) {
            if (m_bSeekPending.load(std::memory_order_acquire)) {
                m_pOwner->SetPositionSlider(m_nSeekPercent);
                const uint64_t target = static_cast<uint64_t>(m_nSeekSector.load());
                m_bSeekPending.store(false, std::memory_order_release);
                if (!span.HasBlock(target)) {
                    // At or past the end: the end-of-data test of the block loop takes over.
                    cur = E;
                    // Without this flag the code after the loop would move the slider and step cur
                    // away from E.
                    seekedToEnd = true;
                    break;
                }
                cur = target;
                load(cur);
                off = walkStart();
                if (m_pScreen->GetDivision() == 1) ResetFrameRing();
            }

            BlockRecord rec;
            // No tag, or sizes that leave the block: the block's records are over.
            if (off >= BLOCK_SIZE ||
                !ReadBlockRecord(block.data(), BLOCK_SIZE, static_cast<uint32_t>(off), DVR_TYPE_1610, true, rec))
                break;
            if (!FollowPlayState(forward)) break;

            const FieldRecordHeader& h = rec.hdr;
            const uint16_t status = rec.ext.wStatus;
            const bool dual = h.IsDual(DVR_TYPE_1610);
            // A record whose channels have no cell in the present layout is passed over whole, so
            // it is neither paced nor saved to the clip.
            const bool ownCell = m_pScreen->GetScreenPosition(h.nChannel) >= 0;
            const bool partnerCell = m_pScreen->GetScreenPosition(h.Partner()) >= 0;
            // A field larger than the field buffer is malformed: neither shown nor saved.
            const bool handled =
                h.dwVideoSize > 0 && h.dwVideoSize <= MAX_FIELD_SIZE && (ownCell || partnerCell);
            if (handled) {
                const int division = m_pScreen->GetDivision();
                SlowSpeedWait(Speed(), division != 1);
                const std::string timeText = TimeTextFromSeconds(h.dwSeconds);
                const uint16_t mask = m_pOwner->GetPlaybackSaveMask();
                // The & 15 keeps the shift inside the 16-bit mask: channel 17 would test bit 1.
                if (!m_Clip.IsOpen() && (mask & (1u << (h.nChannel & 15)))) OpenClipFile(timeText);
                std::memcpy(field.data(), rec.pVideo, h.dwVideoSize);
                // A broken value is left as it is; playback goes on without a message.
                if (h.dwTag == TAG_WWFD && CheckWatermarkRecord(h, field.data(), h.dwVideoSize))
                    RestoreWatermarkedField(h, field.data(), h.dwVideoSize);
                if (division == 1) {
                    PublishBlockPicture(h, status, field.data(), h.dwVideoSize, forward, static_cast<uint32_t>(cur),
                                        static_cast<uint32_t>(cur >> 32), static_cast<uint32_t>(off));
                } else {
                    uint32_t* scratch = m_pScreen->GetScratchPicture();
                    if (scratch && m_pOwner->DecodeField(field.data(), static_cast<int>(h.dwVideoSize), scratch,
                                                         m_bPal, DVR_TYPE_1610, 1) == 1) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        if (!dual) {
                            m_pScreen->DrawPlaybackFrame(h.nChannel, timeText, status, false, false, nullptr, {});
                        } else {
                            // A dual record packs two states into one status: the low four bits
                            // are this channel's, the bits above them the partner's. Status 0x52
                            // draws 2 here and 5 for the partner.
                            if (ownCell)
                                m_pScreen->DrawPlaybackFrame(h.nChannel, timeText, status & 0x0F, true, false,
                                                             nullptr, {});
                            if (partnerCell)
                                m_pScreen->DrawPlaybackFrame(h.Partner(), timeText, static_cast<uint16_t>(status >> 4),
                                                             true, true, nullptr, {});
                        }
                    }
                }
                if (m_Clip.IsOpen() && ((mask & (1u << (h.nChannel & 15))) || (dual && (mask & (1u << h.Partner())))))
                    WriteClipRecord(h.nChannel, h.nPartner, status, field.data(), h.dwVideoSize, h, timeText);
            }

            if (forward) {
                off += h.RecordLength(DVR_TYPE_1610);
            } else {
                // An offset below the header, 0 included, ends this block, and the outer loop goes
                // on with the one before. The test for prev < 1 comes first, so the unsigned casts
                // see positive numbers only.
                const int32_t prev = rec.ext.nPrevOffset;
                // Only strictly backward steps inside the block: a corrupt offset must not loop.
                if (prev < 1 || uint64_t(prev) >= off || uint32_t(prev) < BLOCK_HEADER_SIZE) break;
                off = static_cast<uint64_t>(prev);
            }
        }
        if (WorkerStopped()) break;
        if (seekedToEnd) {
            skip = false;
            continue;
        }
        // cur is still the block just handled and lies below E, so the whole is never 0 here. The
        // cast drops the fraction: 37.5 percent sets the slider to 37.
        if (!m_pOwner->IsPositionSliderDragging())
            m_pOwner->SetPositionSlider(static_cast<int>(ComputePercent(cur - S, E - S)));
        // The reverse step stops at S instead of wrapping below it; the next round then takes S as
        // the end of the reverse walk.
        if (forward)
            cur += BLK;
        else
            cur = cur >= S + BLK ? cur - BLK : S;
        skip = !skip;
    }

    if (m_Clip.IsOpen()) CloseClipFile();
    m_pDisk->Close();
    EndPlayback(true);
}
