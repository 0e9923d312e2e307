/*
 * Lets search and export jobs run without a GUI: questions get fixed answers and display calls do
 * nothing. Live state is limited to the play state, the search state and the scratch picture. The
 * owner holds one screen object and returns it through both screen getters, so playback and search
 * code work on the same screen. A test steers a job through the owner's public members.
 */
#pragma once
// The screen and owner a motion search or AVI export job runs against outside
// a window: one channel on a 704 x 252 screen, local file, smart search. How a
// field decodes is left to the user (a real codec, or a stand-in).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "recorded/AviExport.h"
#include "recorded/MotionSearch.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/PlaybackScreen.h"
#include "recorded/SearchScreen.h"
#include "tests/recorded/FakeViewFacts.h"
#include "video/WaveletCodec.h"

class CFakeJobScreen : public IPlaybackScreen, public ISearchScreen {
public:
    int GetDivision() const override { return 1; }
    // Channel 0 fills the single cell; -1 tells the caller that a channel is not on screen.
    int GetScreenPosition(int channel) const override { return channel == 0 ? 0 : -1; }
    // The screen keeps ownership. There is one buffer for every caller, so its content lasts only
    // until the next user writes to it.
    uint32_t* GetScratchPicture() override { return m_Scratch.data(); }
    void DrawPlaybackFrame(int, const std::string&, uint16_t, bool, bool, const uint32_t*, const std::string&) override {}
    void RedrawNow() override {}
    bool HasWindow() const override { return true; }
    void GetClientSize(int& w, int& h) const override {
        w = 704;
        h = 252;
    }
    void SetResultCells(int) override {}
    void SetDivision(int, bool) override {}
    void ClearScreen() override {}
    void RefreshScreen() override {}
    void ResetSelection() override {}
    void DrawThumbnail(bool, bool, int) override {}
    void DrawMotionBlocks(bool, bool, int, int, int, const uint8_t*, int, int) override {}

private:
    // Sized for a full decoder output and not resized afterwards, which keeps the pointer from
    // GetScratchPicture valid for as long as the screen lives.
    std::vector<uint32_t> m_Scratch = std::vector<uint32_t>(WAVELET_OUTPUT_VALUES, 0);
};

// DecodeField stays for the user to give.
template <class TScreen = CFakeJobScreen>
class CFakeJobOwner : public IPlaybackOwner,
                      public CFakeViewFacts,
                      public IMotionSearchOwner,
                      public IAviExportOwner {
public:
    // The state is stored as a plain int and cast back here, so m_nPlayState must only receive
    // PlayState values.
    PlayState GetPlayState() const override { return static_cast<PlayState>(m_nPlayState.load()); }
    void SetPlayState(PlayState s) override { m_nPlayState = s; }
    int GetRemoteSpeed() const override { return 0; }
    bool IsAutoRepeat() const override { return false; }
    ViewMode GetViewMode() const override { return VIEW_LOCAL_FILE; }
    void SetViewMode(ViewMode) override {}
    void SetSearchMode(bool) override {}
    void SetPositionSlider(int) override {}
    bool IsPositionSliderDragging() const override { return false; }
    // Reads the same object SearchState hands out, so hits stored by a search are visible here
    // without copying.
    bool GetSearchHit(int i, SearchHit& out) const override { return m_Search.GetHit(i, out); }
    bool IsWatermarkOn() const override { return false; }
    uint16_t GetPlaybackSaveMask() const override { return 0; }
    std::string GetFullPath() const override { return "/tmp"; }
    // Converts to IPlaybackScreen here and to ISearchScreen in GetSearchScreen, so a replacement
    // TScreen has to derive from both.
    IPlaybackScreen* GetScreen() override { return &m_Screen; }
    void ShowMessageBox(int, MessageIcon, const std::string&) override {}
    CMotionSearchState& SearchState() override { return m_Search; }
    int GetChannelOrder() const override { return 0; }
    ISearchScreen* GetSearchScreen() override { return &m_Screen; }
    void ShowSearchStatus(SearchStatus) override {}
    void EnablePositionSlider(bool) override {}
    void SetJobRunning(bool) override {}
    void ShowExportProgress(bool) override {}
    void SetExportProgress(int) override {}

    // Atomic so that a test can change it while a job on another thread reads it. It starts in
    // smart search, so a search needs no SetPlayState call first.
    std::atomic<int> m_nPlayState{PLAY_SMART_SEARCH};
    CMotionSearchState m_Search;
    TScreen m_Screen;
};
