#pragma once
// The recorded side of the main dialog: the one playback engine, the motion
// search hits it reads, the position slider's value and the screen sink it
// draws through. It is what the engine reads of the main dialog and what the
// shut-down and the log-out stop. The shared facts come from the dialog's
// state; the window only gives the redraw, the message boxes and the busy
// cursor.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/MainDialogState.h"
#include "app/RecordedServices.h"
#include "recorded/DvrDisks.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/ScreenTargetSink.h"

class CWaveletCodec;

class CPlaybackHost : public IPlaybackOwner, public IRecordedServices, private CViewFactsLink {
public:
    using MessageBoxFn = std::function<void(int stringId, MessageIcon icon, const std::string& arg)>;

    CPlaybackHost(CMainDialogState& state, CScreenTarget* screen, CWaveletCodec& codec,
                  std::function<void()> redrawNow = {});
    ~CPlaybackHost() override;
    CPlaybackHost(const CPlaybackHost&) = delete;
    CPlaybackHost& operator=(const CPlaybackHost&) = delete;

    // Window-side parts: message boxes (posted, the worker never waits) and
    // the wait cursor around a blocking stop on the window's thread.
    void SetMessageBox(MessageBoxFn fn) { m_fnMessageBox = std::move(fn); }
    void SetBusyCursor(std::function<void(bool)> fn) { m_fnBusy = std::move(fn); }
    // The Media page's listing anew (UpdateMediaTab); 0 while it has no window.
    void SetMediaTab(std::function<int()> fn) { m_fnMediaTab = std::move(fn); }

    // Takes over a new engine; one still there is stopped and deleted first
    // (its destructor sets the play state to stopped).
    void SetReader(std::unique_ptr<MultiReader> reader);
    MultiReader* Reader() const { return m_pReader.get(); }
    // Motion-search results (the engine reads them while it plays one).
    void SetSearchHits(std::vector<SearchHit> hits);
    int GetPositionSlider() const { return m_nPositionSlider.load(); }
    // The raw DVR disks, their HDD index and the jobs on them.
    CDvrDisks& Disks() { return m_Disks; }

    // IRecordedServices
    void BuildCrc32Table() override;
    void DeleteReader() override;
    void ReleaseDvrDisks() override;
    void FreeHddIndex() override;
    int UpdateMediaTab() override;
    void StopLocalPlayback() override;
    void CloseLocalFile() override;
    void CancelReaderJob() override;

    // IPlaybackOwner
    void SetPlayState(PlayState state) override { m_State.SetPlayState(state); }
    int GetRemoteSpeed() const override { return m_State.m_nRemoteSpeed.load(); }
    bool IsAutoRepeat() const override { return m_State.m_bAutoRepeat.load(); }
    void SetViewMode(ViewMode mode) override { m_State.SetViewMode(mode); }
    void SetSearchMode(bool on) override { m_State.m_bSearchView.store(on); }
    void SetPositionSlider(int pos) override;
    bool IsPositionSliderDragging() const override { return m_fnSliderDragging && m_fnSliderDragging(); }
    // The window's slider control: set from the players' threads, and whether
    // the operator holds its thumb (both may be called from any thread).
    void SetSliderControl(std::function<void(int)> setPos, std::function<bool()> dragging) {
        m_fnSliderPos = std::move(setPos);
        m_fnSliderDragging = std::move(dragging);
    }
    bool GetSearchHit(int index, SearchHit& out) const override;
    bool IsWatermarkOn() const override { return m_State.m_bWatermark.load(); }
    uint16_t GetPlaybackSaveMask() const override { return m_State.m_wSaveMask.load(); }
    std::string GetFullPath() const override { return m_State.GetFullPath(); }
    IPlaybackScreen* GetScreen() override { return &m_Sink; }
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode, int outputMode) override;
    void ShowMessageBox(int stringId, MessageIcon icon, const std::string& arg) override;

private:
    void StopEngine();

    CMainDialogState& m_State;
    CWaveletCodec& m_Codec;
    CScreenTargetSink m_Sink;
    // Before the engine: a job's index and disks outlive it.
    CDvrDisks m_Disks;
    std::unique_ptr<MultiReader> m_pReader;
    mutable std::mutex m_csSearchHits;
    std::vector<SearchHit> m_SearchHitArray;
    std::atomic<int> m_nPositionSlider{0};
    MessageBoxFn m_fnMessageBox;
    std::function<void(bool)> m_fnBusy;
    std::function<void(int)> m_fnSliderPos;
    std::function<bool()> m_fnSliderDragging;
    std::function<int()> m_fnMediaTab;
};
