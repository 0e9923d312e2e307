#pragma once
// The engine's owner during an AVI export: everything the engine asks goes to
// the playback host, and the export's own needs (the job flag and the
// progress window) go to the main dialog's state and to the window's
// progress calls. The progress calls come from the engine's worker.
#include <functional>

#include "app/MainDialogState.h"
#include "recorded/AviExport.h"
#include "recorded/PlaybackOwner.h"

class CAviExportOwner : public IPlaybackOwner, public IAviExportOwner, private CViewFactsLink {
public:
    struct Progress {
        std::function<void(bool visible)> show;
        std::function<void(int percent)> set;
    };
    CAviExportOwner(IPlaybackOwner& host, CMainDialogState& state, Progress progress = {});

    // IAviExportOwner
    void SetJobRunning(bool running) override { m_State.SetJobRunning(running); }
    void ShowExportProgress(bool visible) override;
    void SetExportProgress(int percent) override;

    // IPlaybackOwner, passed on to the host.
    void SetPlayState(PlayState state) override { m_Host.SetPlayState(state); }
    int GetRemoteSpeed() const override { return m_Host.GetRemoteSpeed(); }
    bool IsAutoRepeat() const override { return m_Host.IsAutoRepeat(); }
    void SetViewMode(ViewMode mode) override { m_Host.SetViewMode(mode); }
    void SetSearchMode(bool on) override { m_Host.SetSearchMode(on); }
    void SetPositionSlider(int pos) override { m_Host.SetPositionSlider(pos); }
    bool IsPositionSliderDragging() const override { return m_Host.IsPositionSliderDragging(); }
    bool GetSearchHit(int index, SearchHit& out) const override { return m_Host.GetSearchHit(index, out); }
    bool IsWatermarkOn() const override { return m_Host.IsWatermarkOn(); }
    uint16_t GetPlaybackSaveMask() const override { return m_Host.GetPlaybackSaveMask(); }
    std::string GetFullPath() const override { return m_Host.GetFullPath(); }
    IPlaybackScreen* GetScreen() override { return m_Host.GetScreen(); }
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode, int outputMode) override {
        return m_Host.DecodeField(field, bytes, out, pal, modelCode, outputMode);
    }
    void ShowMessageBox(int stringId, MessageIcon icon, const std::string& arg) override {
        m_Host.ShowMessageBox(stringId, icon, arg);
    }

private:
    IPlaybackOwner& m_Host;
    CMainDialogState& m_State;
    Progress m_Progress;
};
