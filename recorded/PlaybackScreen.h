#pragma once
// What the playback engine needs of the video screen. The screen window
// implements it; tests use a recording fake. Every call may come from the
// engine's worker or from the pacing timer's thread.
#include <cstdint>
#include <string>

class IPlaybackScreen {
public:
    virtual ~IPlaybackScreen() = default;
    // Number of cells shown: 1, 4, 9, 16, 36 or 64.
    virtual int GetDivision() const = 0;
    // Cell of a channel, -1 when it has none.
    virtual int GetScreenPosition(int channel) const = 0;
    // The picture buffer callers decode into for a direct draw (704 x 281 values).
    virtual uint32_t* GetScratchPicture() = 0;
    // picture nullptr: the scratch picture. Does nothing when the channel has no
    // cell or the play state is 1 or 4.
    virtual void DrawPlaybackFrame(int channel, const std::string& timeText, uint16_t status, bool dual,
                                   bool secondHalf, const uint32_t* picture, const std::string& title) = 0;
    // Invalidate (erasing the background) and repaint at once.
    virtual void RedrawNow() = 0;
};
