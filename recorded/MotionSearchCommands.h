#pragma once
// What the motion-search commands decide, without their window: start, the
// page commands, stop, erase, the search-ended message, showing the results
// again and playing a hit. The main window's handlers call these with the
// positions of its toolbar boxes.
#include <cstdint>

#include "platform/StringIds.h"

// Items of the sensitivity box (287), least sensitive first; "Normal" at the start.
constexpr uint32_t kSensitivityTextIds[] = {IDS_SENSITIVITY_LEAST, IDS_SENSITIVITY_LOW, IDS_SENSITIVITY_NORMAL,
                                            IDS_SENSITIVITY_HIGH, IDS_SENSITIVITY_MOST};

class IPlaybackOwner;
class IMotionSearchOwner;
class MultiReader;

class CMotionSearchCommands {
public:
    CMotionSearchCommands(IPlaybackOwner& owner, IMotionSearchOwner& search) : m_Owner(owner), m_Search(search) {}

    // Command 32930. sensitivityPos and resultsPos: the toolbar boxes 287 and
    // 290. False when nothing was started.
    bool StartMotionSearch(MultiReader* reader, int sensitivityPos, int resultsPos);
    bool OnNextSearchPage(MultiReader* reader, int sensitivityPos, int resultsPos);  // 32835
    bool OnPrevSearchPage(MultiReader* reader, int sensitivityPos, int resultsPos);  // 32834
    void OnStopMotionSearch();                                                       // 32933
    void OnClearSearchAreas(MultiReader* reader);                                    // 32871
    // WM_SEARCH_ENDED; returns 1.
    int OnSearchStopped();
    // Command 32800: the hits of the last search as thumbnails again.
    bool OnSearchResults(MultiReader* reader);
    // A double click on result cell hit.
    bool PlaySearchHit(MultiReader* reader, int hit);
    bool RestartPlayback(MultiReader* reader, int playState, int hit);

    // Enabling rules of the toolbar buttons.
    bool CanStart(int viewMode, int division, int playState) const;
    bool CanStop() const;
    bool CanPrev() const;
    bool CanNext() const;
    // A click on a result cell selects it and a double click plays it: only
    // while a local recording shows the results of an ended search.
    bool CanPickResult(int viewMode, int playState) const;

private:
    IPlaybackOwner& m_Owner;
    IMotionSearchOwner& m_Search;
};
