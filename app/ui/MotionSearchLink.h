#pragma once
// Joins the motion search to the main window: the commands 32930, 32933,
// 32871, 32834, 32835 and 32800 with their update rules, WM_SEARCH_ENDED, the
// toolbar's sensitivity and result-count boxes, the status line, and the
// screen's search side (areas drawn by mouse, thumbnails picked and played).
// The search state is its own; the window's shared flags that the menu
// rules and the screen cursor read follow it.
#include <QObject>
#include <QTimer>
#include <memory>

#include "recorded/MotionSearch.h"
#include "recorded/MotionSearchCommands.h"
#include "recorded/ui/SearchScreenAdapter.h"

class CMyPellamDlg;
class MultiReader;

class CMotionSearchLink : public QObject, public IMotionSearchOwner {
public:
    CMotionSearchLink();
    ~CMotionSearchLink() override;

    // Before the dialog initialises; the commands go into its command table.
    void Attach(CMyPellamDlg& dlg);

    // The handlers (the window's On... names).
    void StartMotionSearch();   // 32930
    void OnStopMotionSearch();  // 32933
    void OnClearSearchAreas();  // 32871
    void OnPrevSearchPage();    // 32834
    void OnNextSearchPage();    // 32835
    void OnSearchResults();     // 32800 (CMainMenu::Entries::searchResults)
    intptr_t OnSearchStopped(); // WM_SEARCH_ENDED
    void PlaySearchHit(int hit);
    // Play, reverse, pause, stop and opening a recording: the next Start is a
    // new search of page 1 from the paused picture.
    void OnPlaybackCommand();
    // A recording closed or another opened: its hits point into the old file.
    void ClearSearchResults();
    // The areas again over the paused picture (after the screen was rebuilt).
    void RedrawSearchAreas();

    // IMotionSearchOwner (the search jobs; some calls come from the worker)
    CMotionSearchState& SearchState() override { return m_State; }
    int GetChannelOrder() const override;
    ISearchScreen* GetSearchScreen() override { return m_pScreen.get(); }
    void ShowSearchStatus(SearchStatus status) override;
    void EnablePositionSlider(bool enable) override;

    CSearchScreenAdapter* Screen() const { return m_pScreen.get(); }
    CMotionSearchCommands* Commands() const { return m_pCommands.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Into the window's command table once it exists (its first show).
    void RegisterCommands();
    // The engine of the window, told who its search side is; null without one.
    MultiReader* Reader();
    // The playback clears the window's search-mode flag; the state takes it over.
    void PullFlags();
    void PushFlags();
    void UpdateCommands();
    int SensitivityPos() const;
    int ResultsPos() const;

    CMyPellamDlg* m_pDlg = nullptr;
    CMotionSearchState m_State;
    std::unique_ptr<CSearchScreenAdapter> m_pScreen;
    std::unique_ptr<CMotionSearchCommands> m_pCommands;
    const MultiReader* m_pLastReader = nullptr;
    bool m_bPlayedSinceResults = false;
    bool m_bRegistered = false;
    QTimer m_Update;
};
