#pragma once
// Motion search: the main dialog's search state, what the search jobs need of
// the main dialog, the area mask, and the engine-side state of a search job.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/StringIds.h"
#include "recorded/MotionDetector.h"
#include "recorded/SearchHit.h"
#include "video/RecordTime.h"

class ISearchScreen;

// A search area in video-screen client coordinates.
struct MotionArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The main dialog's motion-search members. The flags are read by the job at
// every record; the hit list is filled by the job and read by the
// user-interface thread once the job has ended.
class CMotionSearchState {
public:
    std::atomic<bool> bSearching{false};      // also the job's run flag
    std::atomic<bool> bSearchMode{false};
    std::atomic<bool> bHasSearchResults{false};
    std::atomic<int> nSearchLevel{3};         // 1..5
    std::atomic<int> nHitsPerPage{64};        // 4, 9, 16, 36, 64
    std::atomic<int> nSearchPage{0};
    std::atomic<int> nNextPageStart{0};
    std::atomic<bool> bNewSearch{true};
    std::vector<MotionArea> areas;            // user-interface thread only

    void AddHit(const SearchHit& hit);
    void ClearHits();
    int HitCount() const;
    bool GetHit(int index, SearchHit& out) const;
    std::vector<SearchHit> Hits() const;

private:
    mutable std::mutex m_csHits;
    std::vector<SearchHit> m_Hits;
};

enum class SearchStatus { Searching, Stopped, Results };
// The status line's text of a state.
constexpr uint32_t SearchStatusTextId(SearchStatus status) {
    return status == SearchStatus::Searching ? IDS_SEARCH_SEARCHING
           : status == SearchStatus::Stopped ? IDS_SEARCH_STOPPED
                                             : IDS_SEARCH_RESULTS;
}

class IMotionSearchOwner {
public:
    virtual ~IMotionSearchOwner() = default;
    virtual CMotionSearchState& SearchState() = 0;
    // m_nCurChannel: the channel shown alone.
    virtual int GetChannelOrder() const = 0;
    virtual ISearchScreen* GetSearchScreen() = 0;
    // The status line: "Searching...", "Search Stopped", "Search Results".
    virtual void ShowSearchStatus(SearchStatus status) = 0;
    virtual void EnablePositionSlider(bool enable) = 0;
};

// Rectangle of the tested picture that the screen's areas are scaled into.
struct MaskRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Builds the block mask of the areas: each area, moved up by the 16-pixel date
// strip, is scaled from the screen's cell area (clientW x clientH - 16) into
// S, and every 16 x 16 block it covers is set in row (y / 16), column (x / 16)
// of rows blocksX long. Blocks outside blocksX x blocksY are left out, so the
// mask and the detector share one stride.
void BuildSearchAreaMask(const std::vector<MotionArea>& areas, int clientW, int clientH, const MaskRect& s,
                         int blocksX, int blocksY, uint8_t* mask, size_t maskSize);

// How a model's fields are decoded for the detector: the model passed to the
// decoder in its packed mode, the packed rows' length in words, and the word at
// which the model's own picture begins in each row. Narrow models (1600, 900)
// have no packed output of their own: their fields decode through the wide
// window, which covers theirs.
struct MotionDecodeLayout {
    int nDecodeModel = 1610;
    int nRowStride = 704;
    int nOrigin = 0;
};
MotionDecodeLayout MotionLayoutFor(int modelCode, bool pal);

// A hit's time text back into its parts, for the date strip; false when it
// is not "%04d/%02d/%02d   %02d:%02d:%02d" with a real date and time.
bool ParseHitTimeText(const std::string& text, RecordTime& time);

// Result-grid cells for a number of hits (the "Search Results" rule).
int ResultCellsForHits(int hits);
// The toolbar's positions: level = position + 1; hits per page 4, 9, 16, 36, 64.
int HitsPerPageForPosition(int position);

// The engine-side state of the search jobs.
struct CMotionJob {
    CMotionDetector detector;
    std::vector<uint32_t> testPicture;  // 704 x 281 packed words
    std::vector<uint8_t> searchMask;    // 704 x 281 bytes, the first blocks used
    int nMotionWidth = 0, nMotionHeight = 0;
    int nMotionBlockW = 0, nMotionBlockH = 0;
    MotionDecodeLayout layout;
    int nSearchChannel = 0;
    std::vector<uint32_t> pageStarts;
    int nPageIndex = 0;
    std::vector<uint32_t> pageEndBlocks, pageEndResume;
    // Second of each page's last hit, so the next page keeps one hit a second.
    std::vector<uint32_t> pageEndSeconds;

    CMotionJob();
};
