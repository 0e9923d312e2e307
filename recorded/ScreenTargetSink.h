#pragma once
// The playback engine's view of the video screen, over the screen's own
// drawing interface. The paused-picture redraw goes through a callback the
// main dialog gives, because only it may touch the window.
#include <functional>

#include "recorded/PlaybackScreen.h"

class CScreenTarget;

class CScreenTargetSink : public IPlaybackScreen {
public:
    CScreenTargetSink(CScreenTarget* target, std::function<void()> redrawNow = {})
        : m_pTarget(target), m_RedrawNow(std::move(redrawNow)) {}

    int GetDivision() const override;
    int GetScreenPosition(int channel) const override;
    uint32_t* GetScratchPicture() override;
    void DrawPlaybackFrame(int channel, const std::string& timeText, uint16_t status, bool dual, bool secondHalf,
                           const uint32_t* picture, const std::string& title) override;
    void RedrawNow() override;

private:
    CScreenTarget* m_pTarget;
    std::function<void()> m_RedrawNow;
};
