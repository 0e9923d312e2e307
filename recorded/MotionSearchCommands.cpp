/*
 * Turns the search commands into calls on the search state, the screen and the reader. A start
 * checks the areas, stores the settings, ends the reader's thread and gives the page to one of
 * three jobs, chosen by source and model. Pages count from 1: a new search raises nSearchPage
 * once, and next and previous move it before they start again. Commands and job meet in the flags
 * of the search state: bSearching is set before the job starts and cleared by a stop, a failed
 * start or the job's end. The hits can then be drawn again or played.
 */
#include "recorded/MotionSearchCommands.h"

#include "platform/PlayState.h"
#include "recorded/MotionSearch.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/SearchScreen.h"

bool CMotionSearchCommands::StartMotionSearch(MultiReader* reader, int sensitivityPos, int resultsPos) {
    CMotionSearchState& st = m_Search.SearchState();
    if (st.areas.empty()) {
        m_Owner.ShowMessageBox(IDS_DEFINE_SEARCH_AREA, MessageIcon::Exclamation, {});
        return false;
    }
    if (st.areas.size() >= 4) {
        m_Owner.ShowMessageBox(IDS_TOO_MANY_AREAS, MessageIcon::Exclamation, {});
        OnClearSearchAreas(reader);
        return false;
    }
    // Positions 0 to 4 become levels 1 to 5, and others go to the nearer end: -1 gives 1, 7 gives
    // 5.
    st.nSearchLevel.store(sensitivityPos < 0 ? 1 : (sensitivityPos > 4 ? 5 : sensitivityPos + 1));
    st.nHitsPerPage.store(HitsPerPageForPosition(resultsPos));
    ISearchScreen* screen = m_Search.GetSearchScreen();
    if (screen) screen->ResetSelection();
    // A raw disk has no file to search.
    if (st.bSearching.load() || !reader || m_Owner.GetViewMode() == 4) return false;
    // Must be set before the job starts, because the job tests it ahead of its first record and
    // would end at once.
    st.bSearching.store(true);
    st.bSearchMode.store(true);
    m_Owner.SetPlayState(PLAY_SMART_SEARCH);
    reader->Resume();
    // StartJob refuses while a worker runs, so playback has to end first. The hits are cleared
    // only after that, when no old thread can add to them.
    reader->KillThread();
    m_Owner.SetViewMode(VIEW_LOCAL_FILE);
    st.ClearHits();
    if (screen) screen->RefreshScreen();
    m_Search.EnablePositionSlider(false);
    // Only a new search records a start position and raises the page, from 0 to 1 after a stop.
    // Later pages keep the list that SaveSearchStart began.
    if (st.bNewSearch.load()) {
        reader->SaveSearchStart();
        st.bNewSearch.store(false);
        st.nSearchPage.fetch_add(1);
    }
    if (screen) screen->ClearScreen();
    const int page = st.nSearchPage.load();
    bool started = reader->IsClipSource()             ? reader->StartClipMotionSearch(page)
                   : reader->GetDvrType() == 1600     ? reader->StartMotionSearch1600(page)
                                                      : reader->StartMotionSearch1610(page);
    // A job that never ran must not leave the search marked as running.
    if (!started) st.bSearching.store(false);
    return started;
}

bool CMotionSearchCommands::OnNextSearchPage(MultiReader* reader, int sensitivityPos, int resultsPos) {
    CMotionSearchState& st = m_Search.SearchState();
    st.nSearchPage.fetch_add(1);
    // A provisional value; a job that completes its page replaces it through SetSearchPage.
    st.nNextPageStart.store(1);
    if (ISearchScreen* screen = m_Search.GetSearchScreen()) screen->ResetSelection();
    return StartMotionSearch(reader, sensitivityPos, resultsPos);
}

bool CMotionSearchCommands::OnPrevSearchPage(MultiReader* reader, int sensitivityPos, int resultsPos) {
    CMotionSearchState& st = m_Search.SearchState();
    // The earlier page starts from its stored position again, and the entries behind it are
    // dropped. CanPrev asks for a page above 1, so the number stays at 1 or more.
    st.nSearchPage.fetch_sub(1);
    st.nNextPageStart.store(0);
    if (ISearchScreen* screen = m_Search.GetSearchScreen()) screen->ResetSelection();
    return StartMotionSearch(reader, sensitivityPos, resultsPos);
}

// Does not wait for the job, which sees the flag at its next record and finishes through
// EndSearch. The other values make the next start a new search.
void CMotionSearchCommands::OnStopMotionSearch() {
    CMotionSearchState& st = m_Search.SearchState();
    st.bSearching.store(false);
    st.bNewSearch.store(true);
    st.nNextPageStart.store(0);
    st.nSearchPage.store(0);
}

void CMotionSearchCommands::OnClearSearchAreas(MultiReader* reader) {
    m_Search.SearchState().areas.clear();
    if (reader) reader->ShowPausedFrame();
}

int CMotionSearchCommands::OnSearchStopped() {
    m_Search.ShowSearchStatus(SearchStatus::Stopped);
    m_Search.EnablePositionSlider(true);
    if (ISearchScreen* screen = m_Search.GetSearchScreen()) screen->SetDivision(1, true);
    return 1;
}

bool CMotionSearchCommands::OnSearchResults(MultiReader* reader) {
    CMotionSearchState& st = m_Search.SearchState();
    ISearchScreen* screen = m_Search.GetSearchScreen();
    // Read before the grid is changed, because ShowSearchResults applies this division at its end.
    const int division = screen ? screen->GetDivision() : 1;
    m_Owner.SetPlayState(PLAY_SMART_SEARCH);
    if (!reader) return false;
    reader->Resume();
    reader->KillThread();
    const int hits = st.HitCount();
    if (hits == 0) return false;
    const int cells = ResultCellsForHits(hits);
    if (screen) {
        screen->SetResultCells(cells);
        screen->SetDivision(cells, true);
        screen->RefreshScreen();
    }
    st.bSearchMode.store(true);
    m_Search.ShowSearchStatus(SearchStatus::Results);
    reader->ShowSearchResults(division);
    return true;
}

bool CMotionSearchCommands::PlaySearchHit(MultiReader* reader, int hit) {
    if (!reader) return false;
    if (ISearchScreen* screen = m_Search.GetSearchScreen()) screen->SetDivision(1, true);
    reader->SetPauseIdc(-1);
    m_Owner.SetPlayState(PLAY_FORWARD);
    return RestartPlayback(reader, PLAY_FORWARD, hit);
}

bool CMotionSearchCommands::RestartPlayback(MultiReader* reader, int playState, int hit) {
    if (!reader) return false;
    m_Owner.SetPlayState(static_cast<PlayState>(playState));
    if (ISearchScreen* screen = m_Search.GetSearchScreen()) screen->RefreshScreen();
    // The search job has posted its end; its thread may still be returning.
    reader->KillThread();
    // Set again once the old thread is gone, so that a state stored while it was ending does not
    // remain.
    m_Owner.SetPlayState(static_cast<PlayState>(playState));
    if (reader->IsClipSource()) return reader->StartClipFilePlayback(hit);
    return reader->GetDvrType() == 1600 ? reader->StartFile1600Playback(hit) : reader->StartFile1610Playback(hit);
}

bool CMotionSearchCommands::CanStart(int viewMode, int division, int playState) const {
    const CMotionSearchState& st = m_Search.SearchState();
    return !st.bSearching.load() && !st.bSearchMode.load() && (viewMode == 3 || viewMode == 4) && division == 1 &&
           playState == PLAY_PAUSED;
}
bool CMotionSearchCommands::CanStop() const { return m_Search.SearchState().bSearching.load(); }
bool CMotionSearchCommands::CanPrev() const { return m_Search.SearchState().nSearchPage.load() > 1; }
// Not 0 after a full page of hits, 0 when the search ended before the page was full.
bool CMotionSearchCommands::CanNext() const { return m_Search.SearchState().nNextPageStart.load() != 0; }
bool CMotionSearchCommands::CanPickResult(int viewMode, int playState) const {
    const CMotionSearchState& st = m_Search.SearchState();
    return (viewMode == 3 || viewMode == 4) && playState == PLAY_SMART_SEARCH && st.bHasSearchResults.load() &&
           !st.bSearching.load();
}
