/*
 * Runs motion search on generated recordings, from the block mask and the decode layout up to
 * whole searches in block files and clips. A SearchRig opens a paused recording, the test adds
 * areas to owner.m_Search, and Run starts a command, waits for the reader's worker to end and
 * closes the search. Hits, thumbnails, messages and page state are then read back from the owner.
 * The recording must be open and an area present before a search can start, and results are read
 * only after Run has returned.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "recorded/ClipFile.h"
#include "recorded/MotionSearch.h"
#include "recorded/MotionSearchCommands.h"
#include "tests/recorded/JobFakes.h"
#include "tools/recgen/MotionScene.h"
#include "video/WaveletOutput.h"

namespace {
// Indices come out in ascending order, so back() is the last selected block in row order.
std::vector<int> MaskBlocks(const std::vector<uint8_t>& mask) {
    std::vector<int> out;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) out.push_back(int(i));
    return out;
}

// The scene's square region in client coordinates of a 1:1 screen (date strip on top).
MotionArea SquareArea(const MotionSceneSpec& s) {
    // The square is 192 x 64 and the area adds 8 pixels on each side, 208 x 80 in all, so the
    // whole square lies inside. The 16 moves picture lines to client lines.
    return {s.nSquareX - 8, 16 + s.nSquareY - 8, s.nSquareX + 192 + 8, 16 + s.nSquareY + 64 + 8};
}

std::vector<std::string> HitTimes(const CMotionSearchState& st) {
    std::vector<std::string> t;
    for (const SearchHit& h : st.Hits()) t.push_back(h.strTimeText);
    return t;
}

std::string SecondText(const MotionSceneSpec& s, int second) { return TimeTextFromSeconds(s.dwStartSeconds + uint32_t(second)); }

// A recording played and paused, as the search command finds it.
struct SearchRig {
    // Members are destroyed in reverse order: the reader goes before the owner it points to, and
    // the folder goes last, after everything that uses its file.
    CTempFolder dir;
    CJobOwner owner;
    CSearchEndSink sink;
    std::string path;
    std::unique_ptr<MultiReader> reader;
    CMotionSearchCommands cmd{owner, owner};

    // Returns void because the ASSERT macros leave with a plain return. They end only this helper,
    // not the test that called it.
    void OpenBlock(const MotionSceneSpec& spec) {
        path = dir.File(spec.bPal ? "scene.603" : "scene.602");
        std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(spec);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(WriteBytes(path, bytes));
        reader = std::make_unique<MultiReader>(path, &owner, spec.bPal, spec.nType, int64_t(bytes.size()));
        // Set before playback starts, so the worker finds the paused state from its first look.
        owner.m_nPlayState = PLAY_PAUSED;
        ASSERT_TRUE(spec.nType == 1600 ? reader->StartFile1600Playback(-1) : reader->StartFile1610Playback(-1));
    }
    void OpenClip(const MotionSceneSpec& spec) {
        path = WriteClip(dir.Path(), MakeMotionSceneClip(spec), 1610, false, spec.bPal);
        ASSERT_FALSE(path.empty());
        RecordingFileInfo info = RecogniseRecordingFile(path);
        reader = std::make_unique<MultiReader>(path, &owner, spec.bPal, 1610, info.nFileSize);
        owner.m_nPlayState = PLAY_PAUSED;
        ASSERT_TRUE(reader->StartClipFilePlayback(-1));
    }
    // Runs one search command to its end.
    template <class F>
    bool Run(F command) {
        // Counted before the command runs: a short search could end before the wait begins, and a
        // later count would then wait for an end already past.
        const int before = sink.m_nEnded.load();
        // A refused command starts no job, so waiting for an end would only time out.
        if (!command()) return false;
        // Both conditions matter: the end can be posted while the worker is still running, and the
        // next command or the test's reads must not overlap with it.
        EXPECT_TRUE(WaitUntil([&] { return sink.m_nEnded.load() > before && !reader->IsWorkerRunning(); }));
        // Called by hand on the test's thread, once the worker is gone, to finish the search on
        // the command side.
        cmd.OnSearchStopped();
        return true;
    }
};
}  // namespace

// Client height 252 is the 16-line strip plus 236 picture lines. In the third case y 176 - 16 =
// 160 gives row 10 and x 640 gives column 40, so the first block is 10 * 42 + 40 = 460. The area's
// last 8 pixels lie in column 42, which the mask does not have.
TEST(MotionSearchMask, GoldensFor704And680WideFields) {
    struct Case {
        int clientW, clientH, sw, sh;
        MotionArea area;
        std::vector<int> blocks;
    } cases[] = {
        // 1:1, two by two blocks at the top left.
        {704, 252, 704, 236, {0, 16, 32, 48}, {0, 1, 44, 45}},
        // 680 wide: 42 blocks a row in the mask as in the detector; the partial
        // column at 672 is left out rather than sheared into the next row.
        {680, 252, 680, 236, {0, 16, 32, 48}, {0, 1, 42, 43}},
        {680, 252, 680, 236, {640, 176, 680, 208}, {460, 461, 502, 503}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mask(748, 0);
        BuildSearchAreaMask({c.area}, c.clientW, c.clientH, {0, 0, c.sw, c.sh}, c.sw / 16, c.sh / 16, mask.data(),
                            mask.size());
        EXPECT_EQ(MaskBlocks(mask), c.blocks) << c.sw;
    }
    // A half-size screen's area covering its left half: 22 columns of 14 rows in a 704-wide field.
    std::vector<uint8_t> mask(748, 0);
    // Below the strip 134 - 16 = 118 lines show 236, a scale of 2. The right edge 176 becomes 352,
    // or 22 columns, and the last block is row 13, column 21: 13 * 44 + 21 = 593.
    BuildSearchAreaMask({{0, 16, 176, 134}}, 352, 134, {0, 0, 704, 236}, 44, 14, mask.data(), mask.size());
    EXPECT_EQ(MaskBlocks(mask).size(), 22u * 14u);
    EXPECT_EQ(MaskBlocks(mask).back(), 13 * 44 + 21);
}

// Model 1600 decodes as 1610, so its rows are 704 words long too; only the origin depends on NTSC
// or PAL.
TEST(MotionSearchMask, DetectorLayoutComesFromTheDecoder) {
    // Wide models sample their own packed rows; narrow ones go through the wide
    // window, 16 words in (NTSC) or at its start (PAL).
    struct Case {
        int model;
        bool pal;
        int decodeModel, stride, origin;
    } cases[] = {{1610, false, 1610, 704, 0}, {1610, true, 1610, 704, 0}, {910, false, 910, 704, 0},
                 {1600, false, 1610, 704, 16}, {1600, true, 1610, 704, 0}, {900, false, 1610, 704, 16}};
    for (const Case& c : cases) {
        MotionDecodeLayout l = MotionLayoutFor(c.model, c.pal);
        EXPECT_EQ(l.nDecodeModel, c.decodeModel) << c.model;
        EXPECT_EQ(l.nRowStride, c.stride) << c.model;
        EXPECT_EQ(l.nOrigin, c.origin) << c.model << " " << c.pal;
    }
    // The packed rows really are as long as the stride says.
    CWaveletCodec codec;
    std::vector<uint8_t> field = MakeEncodedField(3, false);
    // The fill value marks words the decoder has not written.
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES, 0xDEADBEEFu);
    {
        // The codec lock is held just for the decode; the checks below read a buffer that belongs
        // to the test.
        std::lock_guard<std::mutex> lock(CodecMutex());
        ASSERT_EQ(codec.DecodeField(field.data(), int(field.size()), out.data(), 0, 1610, 0), WAVELET_OK);
    }
    // The last word of row 236 is written and the next one is not. Shorter rows would leave the
    // first mark standing, longer ones would overwrite the second.
    EXPECT_NE(out[704 * 236 - 1], 0xDEADBEEFu);
    EXPECT_EQ(out[704 * 236], 0xDEADBEEFu);
}

// Each refusal must return false and leave bSearching clear, so no job is left half started.
TEST(MotionSearchCommandsTest, AreasAreCheckedBeforeAnything) {
    SearchRig rig;
    MotionSceneSpec spec;
    spec.nSeconds = 2;
    spec.nOtherChannel = -1;
    rig.OpenBlock(spec);
    EXPECT_FALSE(rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4));
    for (int k = 0; k < 4; ++k) rig.owner.m_Search.areas.push_back(SquareArea(spec));
    EXPECT_FALSE(rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4));
    // Too many areas empties the list, so the user draws again from nothing instead of searching
    // with some of them.
    EXPECT_TRUE(rig.owner.m_Search.areas.empty());
    EXPECT_EQ(rig.owner.Messages(), (std::vector<int>{IDS_DEFINE_SEARCH_AREA, IDS_TOO_MANY_AREAS}));
    EXPECT_FALSE(rig.owner.m_Search.bSearching.load());
    // A raw disk (view mode 4) has no file: refused.
    rig.owner.m_Search.areas.push_back(SquareArea(spec));
    // One valid area is present again, so only the view mode can be the reason for this refusal.
    rig.owner.m_nViewMode = 4;
    EXPECT_FALSE(rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4));
    EXPECT_FALSE(rig.owner.m_Search.bSearching.load());
}

TEST(MotionSearchJob, BlockFileHitsOnlyTheMovingSecondsOfTheChannel) {
    for (int type : {1610, 1600}) {
        SCOPED_TRACE(type);
        SearchRig rig;
        MotionSceneSpec spec;
        spec.nType = type;
        rig.OpenBlock(spec);
        rig.owner.m_Search.areas.push_back(SquareArea(spec));
        ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4); }));
        std::vector<std::string> want;
        // nLastMoving is exclusive: the last second with a hit is the one before it.
        for (int s = spec.nFirstMoving; s < spec.nLastMoving; ++s) want.push_back(SecondText(spec, s));
        EXPECT_EQ(HitTimes(rig.owner.m_Search), want);
        EXPECT_EQ(rig.owner.m_SearchScreen.Thumbs(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(rig.owner.m_Search.bHasSearchResults.load());
        EXPECT_FALSE(rig.owner.m_Search.bSearching.load());
        EXPECT_EQ(rig.owner.m_Search.nNextPageStart.load(), 0);  // the page did not fill
        // The last argument 4 gives a page of 64 cells, far more than the four hits, which is why
        // no next page start is kept.
        EXPECT_EQ(rig.owner.m_SearchScreen.m_nCells.load(), 64);
        // Each hit names its block and its record: channel 0 at the hit's second.
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadWholeFile(rig.path, file));
        for (const SearchHit& h : rig.owner.m_Search.Hits()) {
            // nPositionA is the file offset of the hit's block. nPositionB is a file offset as
            // well, not one relative to the block, so the header below is read straight from it.
            ASSERT_EQ(h.nPositionA % BLOCK_SIZE, 0u);
            ASSERT_LT(h.nPositionB, h.nPositionA + BLOCK_SIZE);
            FieldRecordHeader r;
            ASSERT_TRUE(FieldRecordHeader::Read(file.data() + h.nPositionB, 28, type, r));
            EXPECT_EQ(r.nChannel, 0);
            EXPECT_EQ(TimeTextFromSeconds(r.dwSeconds), h.strTimeText);
        }
        // A double click on thumbnail 2 plays from that record.
        ASSERT_TRUE(rig.cmd.PlaySearchHit(rig.reader.get(), 2));
        ASSERT_TRUE(WaitUntil([&] { return rig.owner.m_Screen.Count() > 0; }));
        rig.owner.m_nPlayState = PLAY_STOPPED;
        rig.reader->KillThread();
        // Only the first frame is compared, since playback runs on past the hit. The worker is
        // ended before the frames are read.
        EXPECT_EQ(rig.owner.m_Screen.Frames().front().timeText, want[2]);
        EXPECT_FALSE(rig.owner.m_bSearchMode.load());
    }
}

// Block files keep one hit for a second even when both of its records move; clips report each
// record.
TEST(MotionSearchJob, OneHitASecondInBlockFilesEveryRecordInClips) {
    // Two records a second, both moving.
    MotionSceneSpec spec;
    spec.nSeconds = 6;
    spec.nFirstMoving = 0;
    spec.nLastMoving = 6;
    spec.nOtherChannel = -1;
    spec.bEveryRecord = true;
    for (bool clip : {false, true}) {
        SCOPED_TRACE(clip);
        SearchRig rig;
        if (clip)
            rig.OpenClip(spec);
        else
            rig.OpenBlock(spec);
        rig.owner.m_Search.areas.push_back(SquareArea(spec));
        ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4); }));
        std::vector<SearchHit> hits = rig.owner.m_Search.Hits();
        if (!clip) {
            // The block search begins behind the paused picture's block.
            ASSERT_FALSE(hits.empty());
            // Times are in order, so comparing neighbours is enough to find a second reported
            // twice.
            for (size_t k = 1; k < hits.size(); ++k) EXPECT_NE(hits[k].strTimeText, hits[k - 1].strTimeText);
            continue;
        }
        // 6 seconds of 2 records make 12; record 0 only serves as the reference, which leaves 11
        // hits.
        ASSERT_EQ(hits.size(), size_t(2 * spec.nSeconds - 1));  // every record but the reference
        for (size_t k = 0; k < hits.size(); ++k) {
            // In a clip nPositionA is a record number, not a byte offset. Hit 6 is record 7, and 7
            // / 2 = 3 puts it in second 3.
            EXPECT_EQ(hits[k].nPositionA, uint32_t(k + 1));
            EXPECT_EQ(hits[k].strTimeText, SecondText(spec, int(k + 1) / 2));
        }
        // Thumbnail 6 plays from record 7.
        ASSERT_TRUE(rig.cmd.PlaySearchHit(rig.reader.get(), 6));
        ASSERT_TRUE(WaitUntil([&] { return rig.owner.m_Screen.Count() > 0; }));
        rig.owner.m_nPlayState = PLAY_STOPPED;
        rig.reader->KillThread();
        EXPECT_EQ(rig.owner.m_Screen.Frames().front().timeText, hits[6].strTimeText);
        EXPECT_EQ(rig.owner.m_Screen.Frames().front().timeText, SecondText(spec, 3));
    }
}

// Going back and forward again must rebuild both pages exactly, so each page's start has to be
// remembered and not worked out from the last hit shown.
TEST(MotionSearchJob, NextPrevNextShowsTheSamePageTwo) {
    for (bool clip : {false, true}) {
        SCOPED_TRACE(clip);
        SearchRig rig;
        MotionSceneSpec spec;
        spec.nSeconds = 16;
        spec.nFirstMoving = 1;
        // Seconds 1 to 14 move, enough to fill the first page of four and leave hits for the
        // second.
        spec.nLastMoving = 15;
        spec.nRecordsPerSecond = 1;
        if (clip)
            rig.OpenClip(spec);
        else
            rig.OpenBlock(spec);
        rig.owner.m_Search.areas.push_back(SquareArea(spec));
        // Four hits a page.
        ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 0); }));
        const auto page1 = HitTimes(rig.owner.m_Search);
        ASSERT_EQ(page1.size(), 4u);
        EXPECT_TRUE(rig.cmd.CanNext());
        EXPECT_FALSE(rig.cmd.CanPrev());
        ASSERT_TRUE(rig.Run([&] { return rig.cmd.OnNextSearchPage(rig.reader.get(), 2, 0); }));
        const auto page2 = HitTimes(rig.owner.m_Search);
        ASSERT_FALSE(page2.empty());
        // It goes on with the next moving second: nothing of the last hit's block is skipped.
        int last = -1;
        // Turns the last hit's text back into its second, so the test does not depend on which
        // second the search began with.
        for (int sec = 0; sec < spec.nSeconds; ++sec)
            if (SecondText(spec, sec) == page1.back()) last = sec;
        ASSERT_GE(last, 0);
        EXPECT_EQ(page2.front(), SecondText(spec, last + 1));
        EXPECT_TRUE(rig.cmd.CanPrev());
        ASSERT_TRUE(rig.Run([&] { return rig.cmd.OnPrevSearchPage(rig.reader.get(), 2, 0); }));
        EXPECT_EQ(HitTimes(rig.owner.m_Search), page1);
        ASSERT_TRUE(rig.Run([&] { return rig.cmd.OnNextSearchPage(rig.reader.get(), 2, 0); }));
        EXPECT_EQ(HitTimes(rig.owner.m_Search), page2);
        EXPECT_EQ(rig.owner.m_Search.nSearchPage.load(), 2);
        // Stop returns to a new search of page 1.
        rig.cmd.OnStopMotionSearch();
        EXPECT_EQ(rig.owner.m_Search.nSearchPage.load(), 0);
        EXPECT_TRUE(rig.owner.m_Search.bNewSearch.load());
    }
}

TEST(MotionSearchJob, RightHalfOfADualFieldIsSearchedInItsOwnHalf) {
    // Channel 0's records carry channel 1 in their right half; the square moves there.
    SearchRig rig;
    MotionSceneSpec spec;
    spec.nOtherChannel = -1;
    spec.nPartner = 1;
    // The right half starts at 352, so the square sits at x 64 within its own half; the area below
    // uses that 64, not 416.
    spec.nSquareX = 352 + 64;
    const std::string path = rig.dir.File("dual.602");
    std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(spec);
    ASSERT_TRUE(WriteBytes(path, bytes));
    // Channel 1 alone on the screen: play until its half is shown, then pause.
    rig.owner.m_Screen.Show(1, {{1, 0}});
    rig.reader = std::make_unique<MultiReader>(path, &rig.owner, false, 1610, int64_t(bytes.size()));
    // With the timer off, frames advance only through ShowNextFrame in the loop below, so the test
    // decides when to pause.
    rig.reader->SetPacingTimerEnabled(false);
    rig.owner.m_nPlayState = PLAY_FORWARD;
    ASSERT_TRUE(rig.reader->StartFile1610Playback(-1));
    ASSERT_TRUE(WaitUntil([&] {
        rig.reader->ShowNextFrame();
        return rig.owner.m_Screen.Count() > 0;
    }));
    rig.owner.m_nPlayState = PLAY_PAUSED;
    const int paused = rig.reader->GetPauseIdc();
    // Slot needs a valid index, and a negative one means no picture is paused.
    ASSERT_GE(paused, 0);
    ASSERT_EQ(rig.reader->Slot(paused).bSecondHalf, 1);
    // The screen shows the 352-wide half 1:1.
    rig.owner.m_SearchScreen.m_nClientW = 352;
    rig.owner.m_nCurChannel = 1;
    rig.owner.m_Search.areas.push_back({64 - 8, 16 + spec.nSquareY - 8, 64 + 192 + 8, 16 + spec.nSquareY + 72});
    ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4); }));
    // The search covers the 352-wide half, so its mask has 22 columns instead of 44.
    EXPECT_EQ(rig.reader->MotionJob().nMotionWidth, 352);
    std::vector<std::string> want;
    for (int s = spec.nFirstMoving; s < spec.nLastMoving; ++s) want.push_back(SecondText(spec, s));
    EXPECT_EQ(HitTimes(rig.owner.m_Search), want);
    for (const SearchHit& h : rig.owner.m_Search.Hits()) {
        EXPECT_EQ(h.bDivided, 1);
        EXPECT_EQ(h.bRight, 1);
    }
}

TEST(MotionSearchJob, EndsAndPostsWhenTheFileIsGoneOrHasNoMotion) {
    SearchRig rig;
    MotionSceneSpec spec;
    spec.nSeconds = 4;
    // First equals last, and both lie beyond the 4 seconds, so the square stays still throughout.
    spec.nFirstMoving = spec.nLastMoving = 99;
    rig.OpenBlock(spec);
    rig.owner.m_Search.areas.push_back(SquareArea(spec));
    ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4); }));
    EXPECT_EQ(rig.owner.m_Search.HitCount(), 0);
    EXPECT_EQ(rig.owner.Messages(), std::vector<int>{IDS_NO_MOTION_IMAGE});
    // The file vanished: the job still ends the search and posts.
    rig.cmd.OnStopMotionSearch();
    // The areas survive the stop, as none is added again before the second start. That start is
    // still accepted; the missing file shows only in the job, which must post its end or Run would
    // time out.
    ASSERT_EQ(::unlink(rig.path.c_str()), 0);
    rig.owner.m_nPlayState = PLAY_PAUSED;
    ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4); }));
    EXPECT_FALSE(rig.owner.m_Search.bSearching.load());
    EXPECT_EQ(rig.owner.m_LastStatus.load(), SearchStatus::Stopped);
}

TEST(MotionSearchJob, ShowSearchResultsDrawsEveryHitAgain) {
    SearchRig rig;
    MotionSceneSpec spec;
    rig.OpenBlock(spec);
    rig.owner.m_Search.areas.push_back(SquareArea(spec));
    ASSERT_TRUE(rig.Run([&] { return rig.cmd.StartMotionSearch(rig.reader.get(), 2, 4); }));
    ASSERT_EQ(rig.owner.m_Search.HitCount(), 4);
    // Leaves search mode first, as a user coming back to earlier results would.
    rig.owner.m_Search.bSearchMode = false;
    ASSERT_TRUE(rig.cmd.OnSearchResults(rig.reader.get()));
    // The thumbnail list adds up over both passes: four from the search, then the same four from
    // the redraw. The grid now fits the hits, 4 cells instead of 64.
    EXPECT_EQ(rig.owner.m_SearchScreen.Thumbs(), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(rig.owner.m_SearchScreen.m_nCells.load(), 4);
    EXPECT_EQ(rig.owner.m_LastStatus.load(), SearchStatus::Results);
    struct Case {
        int hits, cells;
    } cases[] = {{37, 64}, {36, 36}, {17, 36}, {10, 16}, {9, 9}, {5, 9}, {4, 4}, {1, 4}};
    // The grid is the smallest of 4, 9, 16, 36 and 64 cells that holds the hits. There is no 25,
    // so 17 hits already take 36.
    for (const Case& c : cases) EXPECT_EQ(ResultCellsForHits(c.hits), c.cells) << c.hits;
}

TEST(MotionSearchHitTime, TimeTextReadsBackForTheDateStrip) {
    RecordTime t;
    ASSERT_TRUE(ParseHitTimeText(FormatTimeText(2006, 1, 4, 4, 46, 49), t));
    EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
              std::vector<int>({2006, 1, 4, 4, 46, 49}));
    // Rejected in turn: empty text, a missing time, month 13, hour 24, text after the seconds, and
    // a time before 1970.
    for (const char* bad : {"", "2006/01/04", "2006/13/04   04:46:49", "2006/01/04   24:00:00",
                            "2006/01/04   04:46:49 and more", "1969/12/31   23:59:59"}) {
        EXPECT_FALSE(ParseHitTimeText(bad, t)) << bad;
    }
}
