// Motion search over local block files and clip files: the area mask, the
// detector calls, the three search jobs with their page bookkeeping, and the
// thumbnails of the hits.
#include "recorded/MotionSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Messages.h"
#include "recorded/ClipFile.h"
#include "recorded/FileRead.h"
#include "recorded/FilesInUse.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/SearchScreen.h"
#include "video/ScreenLayout.h"
#include "video/WaveletCodec.h"
#include "video/WaveletOutput.h"

// ---- search state ----

void CMotionSearchState::AddHit(const SearchHit& hit) {
    std::lock_guard<std::mutex> lock(m_csHits);
    m_Hits.push_back(hit);
}
void CMotionSearchState::ClearHits() {
    std::lock_guard<std::mutex> lock(m_csHits);
    m_Hits.clear();
}
int CMotionSearchState::HitCount() const {
    std::lock_guard<std::mutex> lock(m_csHits);
    return int(m_Hits.size());
}
// Copies the hit out under the lock, so the caller holds no reference into a vector that AddHit
// may reallocate. An index below 0 or past the end returns false and leaves out untouched.
bool CMotionSearchState::GetHit(int index, SearchHit& out) const {
    std::lock_guard<std::mutex> lock(m_csHits);
    if (index < 0 || size_t(index) >= m_Hits.size()) return false;
    out = m_Hits[size_t(index)];
    return true;
}
// Returns a copy, so ShowSearchResults can read the file and draw for every hit without holding
// the lock.
std::vector<SearchHit> CMotionSearchState::Hits() const {
    std::lock_guard<std::mutex> lock(m_csHits);
    return m_Hits;
}

// ---- area mask and layout ----

void BuildSearchAreaMask(const std::vector<MotionArea>& areas, int clientW, int clientH, const MaskRect& s,
                         int blocksX, int blocksY, uint8_t* mask, size_t maskSize) {
    // The mask is cleared before the early return, so unusable sizes give an empty mask and not
    // the previous search's blocks. SetUpSearch relies on this when there is no screen: the client
    // size is then 0 x 0 and vh is -16.
    std::memset(mask, 0, maskSize);
    const int vw = clientW, vh = clientH - 16;
    if (vw <= 0 || vh <= 0 || blocksX <= 0 || blocksY <= 0) return;
    for (const MotionArea& a : areas) {
        // Scales from screen to picture: with a client width of 720 and S 704 wide, a left edge at
        // 90 becomes 704 * 90 / 720 = 88.
        const int x0 = MulDiv(s.Width(), a.left, vw) + s.left;
        const int x1 = MulDiv(s.Width(), a.right, vw) + s.left;
        const int y0 = MulDiv(s.Height(), a.top - 16, vh);
        const int y1 = MulDiv(s.Height(), a.bottom - 16, vh);
        // An area that reaches into the date strip has a negative y0 (top 0 scales from -16), so
        // the walk starts at 0 at the earliest. An area with its edges swapped sets no block.
        for (int y = std::max(y0, 0); y < y1; y += 16)
            for (int x = std::max(x0, 0); x < x1; x += 16) {
                const int bx = x / 16, by = y / 16;
                if (bx >= blocksX || by >= blocksY) continue;
                // Row-major index: with 44 blocks to a row, column 3 of row 2 is 2 * 44 + 3 = 91.
                // The detector is set up with the same width and block size, so it has to count
                // its rows the same way.
                const size_t k = size_t(by) * size_t(blocksX) + size_t(bx);
                if (k < maskSize) mask[k] = 1;
            }
    }
}

// Asks first for the model's own packed window (mode 0). If there is one, fields decode with the
// model itself and the picture starts at word 0; if not, they decode as 1610 and only the origin
// depends on the model.
MotionDecodeLayout MotionLayoutFor(int modelCode, bool pal) {
    MotionDecodeLayout l;
    WaveletOutputWindow own{}, wide{};
    if (WaveletOutputWindowFor(modelCode, pal, 0, own)) {
        l.nDecodeModel = modelCode;
        l.nRowStride = 2 * own.nWords;
        l.nOrigin = 0;
        return l;
    }
    // The wide window's packed rows, and where the model's own picture starts in them.
    WaveletOutputWindowFor(1610, pal, 0, wide);
    l.nDecodeModel = 1610;
    l.nRowStride = 2 * wide.nWords;
    // Both first words are doubled like the stride, so origin and stride stay in one unit. If the
    // model's window began 6 words after the wide one, the origin would be 12. A model without a
    // mode 1 window starts at 0.
    l.nOrigin = WaveletOutputWindowFor(modelCode, pal, 1, own) ? 2 * (own.nFirstWord - wide.nFirstWord) : 0;
    if (l.nOrigin < 0) l.nOrigin = 0;
    return l;
}

bool ParseHitTimeText(const std::string& text, RecordTime& time) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    char tail = 0;
    // The blank in the format matches a run of spaces, so the three blanks of a time text pass.
    // The extra %c is there to fail: text after the seconds makes seven conversions, and only
    // exactly six are accepted.
    if (std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6) return false;
    // The lower bounds are needed although the fields are two characters wide, because %2d also
    // reads a sign, as in "-1". On false, time keeps its old value.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 ||
        sec < 0)
        return false;
    time = RecordTime{};
    time.wYear = uint16_t(y);
    time.wMonth = uint16_t(mo);
    time.wDay = uint16_t(d);
    time.wHour = uint16_t(h);
    time.wMinute = uint16_t(mi);
    time.wSecond = uint16_t(sec);
    return true;
}

// Picks the smallest grid that holds the hits: 9 hits fit in 9 cells, 10 need 16. More than 64
// hits still give 64 cells.
int ResultCellsForHits(int hits) {
    return hits > 36 ? 64 : hits > 16 ? 36 : hits > 9 ? 16 : hits > 4 ? 9 : 4;
}

int HitsPerPageForPosition(int position) {
    static const int table[5] = {4, 9, 16, 36, 64};
    return table[std::clamp(position, 0, 4)];
}

CMotionJob::CMotionJob() : testPicture(WAVELET_OUTPUT_VALUES, 0), searchMask(size_t(704) * 281, 0) {}

// ---- detector ----

bool MultiReader::InitMotionDetector(int blockW, int blockH, double sensitivity) {
    CMotionJob& m = *m_pMotion;
    m.nMotionBlockW = blockW;
    m.nMotionBlockH = blockH;
    m.detector.Init(m.nMotionWidth, m.nMotionHeight, blockW, blockH, m.layout.nRowStride, m.layout.nOrigin);
    m.detector.Reset();
    m.detector.SetSensitivity(sensitivity);
    m.detector.SetAreaMask(m.searchMask.data());
    return true;
}

// Decodes a field up to twice: first packed, with the layout's model, for the detector, and only
// after a positive test again with the real model for the thumbnail. The result says whether
// motion was found, so a failed second decode costs the picture but not the hit. hitNumber is the
// cell to draw in, counted from 0.
bool MultiReader::TestMotion(uint8_t* data, int length, bool divided, bool right, int hitNumber) {
    CMotionJob& m = *m_pMotion;
    // The codec lock is held only around the call, so other decoders get their
    // turn between the records without a pause here.
    int ok = m_pOwner->DecodeField(data, length, m.testPicture.data(), m_bPal, m.layout.nDecodeModel, 0);
    if (ok != 1) return false;
    ISearchScreen* screen = m_pSearchOwner ? m_pSearchOwner->GetSearchScreen() : nullptr;
    if (!screen || !screen->HasWindow()) return false;
    // The right half of a two-channel field lies 352 words further into each row.
    m.detector.SetOrigin(m.layout.nOrigin + (m.nMotionWidth == 352 && right ? 352 : 0));
    const uint8_t* map = nullptr;
    if (!m.detector.Test(m.testPicture.data(), &map)) return false;
    uint32_t* scratch = screen->GetScratchPicture();
    if (scratch && m_pOwner->DecodeField(data, length, scratch, m_bPal, m_nDvrType, 1) == 1) {
        screen->DrawThumbnail(divided, right, hitNumber);
        screen->DrawMotionBlocks(divided, right, hitNumber, 16, 16, map, m.detector.BlocksX(), m.detector.BlocksY());
    }
    return true;
}

// ---- page bookkeeping ----

void MultiReader::SaveSearchStart() {
    // Starts a new page list whose single entry is page 1's start. Without a paused slot, slot 0
    // is taken, because SetUpSearch and the block job look up the paused slot for the picture
    // width and the start position.
    if (!m_pMotion) m_pMotion = std::make_unique<CMotionJob>();
    m_pMotion->pageStarts.clear();
    if (m_PauseIdc.load() == -1) m_PauseIdc.store(0);
    m_pMotion->pageStarts.push_back(m_nCurBlockOffset.load());
}

// Called at the end of a page, when TakePageStart has cut the list to n entries, so the value
// becomes entry n, the start of page n + 1. The same value goes to nNextPageStart, where 0 means
// there is no next page.
void MultiReader::SetSearchPage(uint32_t value) {
    m_nPageStart = int(value);
    m_pMotion->pageStarts.push_back(value);
    if (m_pSearchOwner) m_pSearchOwner->SearchState().nNextPageStart.store(int(value));
}

void MultiReader::SavePageEnd(uint32_t blockOffset, uint32_t resumeOffset) {
    CMotionJob& m = *m_pMotion;
    const size_t i = size_t(std::max(m.nPageIndex, 0));
    // Both lists are resized only here and together, so the size of one stands for both. A page
    // that is searched again overwrites its own entry.
    if (m.pageEndBlocks.size() > i) {
        m.pageEndBlocks[i] = blockOffset;
        m.pageEndResume[i] = resumeOffset;
    } else {
        m.pageEndBlocks.resize(i + 1, 0);
        m.pageEndResume.resize(i + 1, 0);
        m.pageEndBlocks[i] = blockOffset;
        m.pageEndResume[i] = resumeOffset;
    }
}

// Reads the entry of the page before the current one. With no such entry both values are 0, and
// the block job then begins with the block after the first.
void MultiReader::LoadPageEnd(uint32_t& blockOffset, uint32_t& resumeOffset) const {
    const CMotionJob& m = *m_pMotion;
    const int i = m.nPageIndex - 1;
    blockOffset = resumeOffset = 0;
    if (i >= 0 && size_t(i) < m.pageEndBlocks.size()) {
        blockOffset = m.pageEndBlocks[size_t(i)];
        resumeOffset = m.pageEndResume[size_t(i)];
    }
}

// ---- starters ----

bool MultiReader::StartJob(void (MultiReader::*body)()) {
    // One worker runs one job at a time; a caller has to end the running one with KillThread
    // before it can start another.
    if (m_Worker.IsRunning()) return false;
    // The jobs copy fields of up to MAX_FIELD_SIZE bytes into this buffer and check sizes against
    // that constant, not against the buffer, so it must have its full size before the thread
    // starts.
    if (m_pReadBuf.size() < MAX_FIELD_SIZE) m_pReadBuf.assign(MAX_FIELD_SIZE, 0);
    m_hResumeEvent.Reset();
    m_hSpeedEvent.Reset();
    m_hSlotFreeEvent.Reset();
    // Set before Start, because the body may already be running, or even have ended, when Start
    // returns.
    m_bHasThread = true;
    if (!m_Worker.Start([this, body] { (this->*body)(); })) {
        m_bHasThread = false;
        return false;
    }
    return true;
}

namespace {
// Page n starts at entry n - 1 of the list; the entries behind it are written fresh.
void TakePageStart(std::vector<uint32_t>& starts, int page, int& pageStart) {
    const size_t n = size_t(std::max(page, 1));
    if (starts.size() >= n) {
        pageStart = int(starts[n - 1]);
        starts.resize(n);
    }
}
}  // namespace

// Pages count from 1 here and from 0 in nPageIndex. The block jobs find their place through
// nPageIndex and the page-end lists; m_nPageStart is read by the clip job.
bool MultiReader::StartMotionSearch1600(int page) {
    if (!m_pMotion) m_pMotion = std::make_unique<CMotionJob>();
    TakePageStart(m_pMotion->pageStarts, page, m_nPageStart);
    m_pMotion->nPageIndex = std::max(page, 1) - 1;
    return StartJob(&MultiReader::RunMotionSearch1600Body);
}

bool MultiReader::StartMotionSearch1610(int page) {
    if (!m_pMotion) m_pMotion = std::make_unique<CMotionJob>();
    TakePageStart(m_pMotion->pageStarts, page, m_nPageStart);
    m_pMotion->nPageIndex = std::max(page, 1) - 1;
    return StartJob(&MultiReader::RunMotionSearch1610Body);
}

bool MultiReader::StartClipMotionSearch(int page) {
    if (!m_pMotion) m_pMotion = std::make_unique<CMotionJob>();
    TakePageStart(m_pMotion->pageStarts, page, m_nPageStart);
    m_pMotion->nPageIndex = std::max(page, 1) - 1;
    // ShowSearchResults chooses the record format by this flag when it reads the hits again.
    m_bClipSource = true;
    return StartJob(&MultiReader::RunClipMotionSearch);
}

void MultiReader::RunMotionSearch1600Body() { RunMotionSearchBlock(false); }
void MultiReader::RunMotionSearch1610Body() { RunMotionSearchBlock(true); }

// ---- the jobs ----

void MultiReader::BeginSearch() {
    if (!m_pMotion) m_pMotion = std::make_unique<CMotionJob>();
    // An owner without the search interface gives null. Both jobs then leave the file unopened and
    // finish through EndSearch.
    if (!m_pSearchOwner) m_pSearchOwner = dynamic_cast<IMotionSearchOwner*>(m_pOwner);
}

// The set-up every job does once its file is open.
void MultiReader::SetUpSearch(int modelCode) {
    CMotionJob& m = *m_pMotion;
    CMotionSearchState& st = m_pSearchOwner->SearchState();
    ISearchScreen* screen = m_pSearchOwner->GetSearchScreen();
    const int cells = st.nHitsPerPage.load();
    if (screen) {
        screen->SetResultCells(cells);
        screen->SetDivision(cells, true);
    }
    m_pSearchOwner->ShowSearchStatus(SearchStatus::Searching);
    const int h = m_bPal ? 281 : 236;
    const int w = (modelCode == 1600 || modelCode == 900) ? 680 : 704;
    int tested = w;
    MaskRect s{0, 0, w, h};
    // The paused picture decides the width for the whole job, whatever the records met later are.
    const int p = m_PauseIdc.load();
    if (p >= 0 && p < FRAME_RING_SLOTS && m_Slots[size_t(p)].bDual) {
        // Either half is searched 352 words wide; the right half from word 352 on.
        tested = 352;
        s = {0, 0, 352, h};
    }
    m.layout = MotionLayoutFor(modelCode, m_bPal);
    m.nMotionWidth = tested;
    m.nMotionHeight = h;
    int cw = 0, ch = 0;
    if (screen) screen->GetClientSize(cw, ch);
    // Whole blocks only: 704 x 281 gives 44 x 17 blocks, 680 x 236 gives 42 x 14, and one half of
    // a dual picture is 22 wide. Levels 1 to 5 then become sensitivities 0.2 to 1.0.
    BuildSearchAreaMask(st.areas, cw, ch, s, tested / 16, h / 16, m.searchMask.data(), m.searchMask.size());
    InitMotionDetector(16, 16, st.nSearchLevel.load() * 0.2);
}

// The common end of both jobs, also after a failed open. The flags change before the message is
// posted, so its receiver sees a search that is over. bHasSearchResults is set even without hits;
// OnSearchResults checks the count itself.
void MultiReader::EndSearch(int fd, bool /*posted*/) {
    if (fd >= 0) ::close(fd);
    if (m_pSearchOwner) {
        CMotionSearchState& st = m_pSearchOwner->SearchState();
        st.bSearching.store(false);
        st.bHasSearchResults.store(true);
    }
    m_nStartHit = -1;
    ClearThreadHandle();
    // Also when the file could not be opened: the search state must not stick.
    PostToMainDialog(WM_SEARCH_ENDED, 0, 0);
}

// Walks the records block by block from the start position and tests those of the searched
// channel, until the page is full, the file ends or the search is stopped. Afterwards it stores
// where the next page resumes.
void MultiReader::RunMotionSearchBlock(bool b1610) {
    BeginSearch();
    const int type = b1610 ? DVR_TYPE_1610 : DVR_TYPE_1600;
    m_nDvrType = type;
    CMotionJob& m = *m_pMotion;
    m.nSearchChannel = m_pSearchOwner ? m_pSearchOwner->GetChannelOrder() : 0;
    CFileInUseLock inUse;
    int fd = -1;
    if (m_pSearchOwner && inUse.Acquire(m_strSourcePath)) fd = ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        EndSearch(fd, false);
        return;
    }
    CMotionSearchState& ss = m_pSearchOwner->SearchState();
    SetUpSearch(type);
    const int64_t BLK = BLOCK_SIZE;
    const int64_t fileSize = st.st_size;
    const int perPage = ss.nHitsPerPage.load();
    const int ch = m.nSearchChannel;

    uint32_t cursor = 0, resume = 0;
    int64_t startAt = -1;  // file offset of the first record, -1: the block after the cursor's
    uint32_t lastHitTime = 0;
    if (m.nPageIndex == 0) {
        const int p = m_PauseIdc.load();
        if (p >= 0 && p < FRAME_RING_SLOTS) {
            cursor = m_Slots[size_t(p)].position[0];
            resume = m_Slots[size_t(p)].position[1];
            // A 1600 search starts at the paused record itself; for 1610 startAt stays -1 and the
            // search begins with the next block.
            if (!b1610) startAt = m_Slots[size_t(p)].position[1];
        }
    } else {
        // A later page goes on from the previous page's last hit, which is its
        // reference: starting with the next block would drop the rest of that
        // block, and a fresh reference the change to the next picture.
        LoadPageEnd(cursor, resume);
        startAt = resume;
        const size_t prev = size_t(m.nPageIndex - 1);
        if (prev < m.pageEndSeconds.size()) lastHitTime = m.pageEndSeconds[prev];
    }
    // Block loads and record offsets count from a block's start, so a position inside a block is
    // rounded down to it.
    cursor -= cursor % BLOCK_SIZE;

    std::vector<uint8_t> block(BLOCK_SIZE);
    LoadBlockAt(fd, cursor, block.data());
    uint64_t off = BLOCK_SIZE;  // the cursor's own header reads as no record
    bool prime = false;  // the first record is the last hit: tested as the reference
    // The start offset counts only if it lies inside the loaded block and behind its header.
    // Otherwise off stays at BLOCK_SIZE and the loop's first step loads the next block.
    if (startAt >= int64_t(cursor) + int64_t(BLOCK_HEADER_SIZE) && startAt < int64_t(cursor) + BLK) {
        off = uint64_t(startAt - int64_t(cursor));
        prime = m.nPageIndex > 0;
    }

    int hits = 0;
    uint32_t lastHitRecord = 0;
    bool broken = false;
    while (ss.bSearching.load() && m_Worker.ShouldRun()) {
        BlockRecord rec;
        if (off >= BLOCK_SIZE || !ReadBlockRecord(block.data(), BLOCK_SIZE, uint32_t(off), type, false, rec)) {
            // A last block that is shorter than the rest is still loaded, as long as it begins
            // before the end of the file.
            if (int64_t(cursor) + BLK >= fileSize) break;
            cursor += BLOCK_SIZE;
            LoadBlockAt(fd, cursor, block.data());
            off = BLOCK_HEADER_SIZE;
            continue;
        }
        const FieldRecordHeader& h = rec.hdr;
        const uint64_t recEnd = off + h.RecordLength(type);
        const bool ownOrPartner = h.nChannel == ch || (b1610 && h.Partner() == ch);
        if (recEnd > BLOCK_SIZE) {
            off = BLOCK_SIZE;  // sizes that leave the block end its walk
            continue;
        }
        // off moves on before the filters below, so each continue goes to the next record and the
        // walk cannot stay on one.
        const uint64_t recOff = off;
        off = recEnd;
        if (!ownOrPartner || h.dwVideoSize == 0 || h.dwVideoSize > MAX_FIELD_SIZE) continue;
        const bool divided = h.IsDual(type);
        const bool right = divided && h.Partner() == ch;
        std::memcpy(m_pReadBuf.data(), rec.pVideo, h.dwVideoSize);
        if (b1610 && h.dwTag == TAG_WWFD) {
            // The check has to see the field as recorded, so it comes before the restore, which
            // works on the copy in m_pReadBuf and leaves the block alone. A failure ends the job
            // without storing a page end.
            if (!CheckWatermarkRecord(h, m_pReadBuf.data(), h.dwVideoSize)) {
                m_pOwner->ShowMessageBox(IDS_BROKEN_WATERMARK, MessageIcon::Exclamation, std::string());
                broken = true;
                break;
            }
            RestoreWatermarkedField(h, m_pReadBuf.data(), h.dwVideoSize);
        }
        // After a hit, further records of the same second are skipped without reaching the
        // detector. A later page's first record carries just that second, so prime lets it through
        // once to serve as the reference.
        const bool test = prime || h.dwSeconds != lastHitTime;
        prime = false;
        if (test && TestMotion(m_pReadBuf.data(), int(h.dwVideoSize), divided, right, hits)) {
            SearchHit hit;
            hit.bDivided = divided;
            hit.bRight = right;
            hit.strTimeText = TimeTextFromSeconds(h.dwSeconds);
            // Position A is the block's offset and B the record's own offset in the file. For
            // clips A is the record's index instead; B is a file offset in both cases, and that is
            // what ShowSearchResults reads.
            hit.nPositionA = cursor;
            hit.nPositionB = uint32_t(cursor + recOff);
            ss.AddHit(hit);
            ++hits;
            lastHitTime = h.dwSeconds;
            lastHitRecord = hit.nPositionB;
        }
        // Leaves before another block can be loaded, so cursor still names the last hit's block.
        // SavePageEnd needs that pair: the next page accepts the record offset only inside the
        // cursor's block.
        if (hits >= perPage) break;
    }
    if (!broken) {
        // A full page must leave a next page, also when the search began before
        // any picture was shown (resume offset 0).
        SetSearchPage(hits >= perPage ? (resume ? resume : lastHitRecord) : 0);
        if (hits == 0 && b1610) m_pOwner->ShowMessageBox(IDS_NO_MOTION_IMAGE, MessageIcon::Exclamation, std::string());
        SavePageEnd(cursor, hits >= perPage ? lastHitRecord : resume);
        const size_t i = size_t(std::max(m.nPageIndex, 0));
        if (m.pageEndSeconds.size() <= i) m.pageEndSeconds.resize(i + 1, 0);
        m.pageEndSeconds[i] = lastHitTime;
    }
    EndSearch(fd, true);
}

// The clip counterpart of the block job: it goes through the clip's index, so a start position is
// a record number and not an offset. It has no limit of one hit a second.
void MultiReader::RunClipMotionSearch() {
    BeginSearch();
    CMotionJob& m = *m_pMotion;
    m.nSearchChannel = m_pSearchOwner ? m_pSearchOwner->GetChannelOrder() : 0;
    CFileInUseLock inUse;
    int fd = -1;
    if (m_pSearchOwner && inUse.Acquire(m_strSourcePath)) fd = ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ClipIndex idx;
    if (fd < 0 || ::fstat(fd, &st) != 0 ||
        !ReadClipIndex(uint64_t(st.st_size), [fd](uint64_t o, void* b, size_t n) { return ReadAtFd(fd, o, b, n); },
                       idx)) {
        EndSearch(fd, false);
        return;
    }
    m_nDvrType = idx.wModelCode;
    CMotionSearchState& ss = m_pSearchOwner->SearchState();
    SetUpSearch(idx.wModelCode);
    const int perPage = ss.nHitsPerPage.load();
    const int ch = m.nSearchChannel;
    uint32_t i = uint32_t(std::max(m_nPageStart, 0));
    int hits = 0;
    while (ss.bSearching.load() && m_Worker.ShouldRun() && i < idx.nCount && hits < perPage) {
        uint8_t raw[CLIP_RECORD_HEADER_SIZE];
        ClipRecordHeader h;
        const uint64_t at = idx.positions[i];
        // The order of the tests matters: dwDataSize comes from the file and is used as a read
        // length only after ClipRecordFits has accepted it. A record that fails a test is passed
        // over and the walk goes on.
        if (ReadAtFd(fd, at, raw, sizeof(raw)) == sizeof(raw) && ClipRecordHeader::Read(raw, sizeof(raw), h) &&
            ClipRecordFits(idx, i, h) &&
            ReadAtFd(fd, at + CLIP_RECORD_HEADER_SIZE, m_pReadBuf.data(), h.dwDataSize) == h.dwDataSize) {
            const bool divided = h.wDualInfo != 0 && h.IsDual();
            const bool right = divided && h.Partner() == ch;
            if ((h.nChannel == ch || (divided && h.Partner() == ch)) &&
                TestMotion(m_pReadBuf.data(), int(h.dwDataSize), divided, right, hits)) {
                SearchHit hit;
                hit.bDivided = divided;
                hit.bRight = right;
                hit.strTimeText = FormatTimeText(h.wYear, h.wMonth, h.wDay, h.wHour, h.wMinute, h.wSecond);
                hit.nPositionA = i;
                hit.nPositionB = uint32_t(at);
                ss.AddHit(hit);
                ++hits;
            }
        }
        // Also counts past a hit, so a page filled by record 41 ends with i at 42, and 42 - 1 is
        // stored as the next start.
        ++i;
    }
    // The next page starts at the last hit (never record 0), its reference, so
    // the change to the record after it is still found.
    SetSearchPage(hits >= perPage ? i - 1 : 0);
    if (hits == 0) m_pOwner->ShowMessageBox(IDS_NO_MOTION_IMAGE, MessageIcon::Exclamation, std::string());
    EndSearch(fd, true);
}

// ---- showing the hits again ----

void MultiReader::ShowSearchResults(int division) {
    // Runs on the caller's thread and uses the jobs' read buffer, so no job may be running;
    // OnSearchResults ends the thread first.
    BeginSearch();
    ISearchScreen* screen = m_pSearchOwner ? m_pSearchOwner->GetSearchScreen() : nullptr;
    if (!screen) return;
    int fd = ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const std::vector<SearchHit> hits = m_pSearchOwner->SearchState().Hits();
        const int type = m_nDvrType;
        std::vector<uint8_t> head(CLIP_RECORD_HEADER_SIZE > 28 + RECORD_EXT_SIZE ? CLIP_RECORD_HEADER_SIZE
                                                                                  : 28 + RECORD_EXT_SIZE);
        // A hit that cannot be read or decoded leaves its cell undrawn. The others keep their
        // numbers, so cell i still stands for hit i.
        for (size_t i = 0; i < hits.size(); ++i) {
            const SearchHit& hit = hits[i];
            uint32_t size = 0;
            if (m_bClipSource) {
                ClipRecordHeader h;
                if (ReadAtFd(fd, hit.nPositionB, head.data(), CLIP_RECORD_HEADER_SIZE) != CLIP_RECORD_HEADER_SIZE ||
                    !ClipRecordHeader::Read(head.data(), CLIP_RECORD_HEADER_SIZE, h) || h.dwDataSize == 0 ||
                    h.dwDataSize > MAX_FIELD_SIZE)
                    continue;
                size = h.dwDataSize;
                if (ReadAtFd(fd, uint64_t(hit.nPositionB) + CLIP_RECORD_HEADER_SIZE, m_pReadBuf.data(), size) != size)
                    continue;
            } else {
                const uint32_t hs = RecordHeaderSize(type);
                FieldRecordHeader h;
                if (ReadAtFd(fd, hit.nPositionB, head.data(), hs) != hs ||
                    !FieldRecordHeader::Read(head.data(), hs, type, h) || !h.IsRecordTag(type) || h.dwVideoSize == 0 ||
                    h.dwVideoSize > MAX_FIELD_SIZE)
                    continue;
                size = h.dwVideoSize;
                // The video follows the header, the extension and the audio, so all three are
                // added to the record's offset. The sum is made in 64 bits so that it cannot wrap.
                const uint64_t at = uint64_t(hit.nPositionB) + hs + RECORD_EXT_SIZE + h.dwAudioSize;
                if (ReadAtFd(fd, at, m_pReadBuf.data(), size) != size) continue;
                if (h.dwTag == TAG_WWFD) RestoreWatermarkedField(h, m_pReadBuf.data(), size);
            }
            uint32_t* scratch = screen->GetScratchPicture();
            if (scratch && m_pOwner->DecodeField(m_pReadBuf.data(), int(size), scratch, m_bPal, type, 1) == 1)
                screen->DrawThumbnail(hit.bDivided != 0, hit.bRight != 0, int(i));
        }
        ::close(fd);
    }
    // Applies the division passed in, also when the file could not be opened.
    screen->SetDivision(division, true);
}
