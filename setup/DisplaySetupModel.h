#pragma once
// The display page without its window: the user screens (0x64), the
// sequence (0x66), the spot monitor (0x68) and the transparency (0x6A), and
// the tiles of the layout preview. Update sends the four blocks in order on
// every press and stops at the first one the unit refuses.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/SetupPageModel.h"

// One tile of the preview as it ends up on screen: its rectangle, the tile
// (0-based) and the number shown in it (the tile's channel + 1). The first
// tile is the highlighted one in every layout.
struct PreviewTile {
    int x = 0, y = 0, w = 0, h = 0;
    int tile = 0;
    int number = 0;
    bool highlighted = false;
    bool framed = false;  // the picture-in-picture box of screen 8 has a frame of its own
    bool operator==(const PreviewTile&) const = default;
};

class CDisplaySetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 3;
    static constexpr int kScreens = 8;
    static constexpr int kMaxTiles = 13;
    static constexpr int kMaxInterval = 300;  // the spin range of both intervals is 1..300
    int SheetIndex() const override { return kSheetIndex; }

    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // The four frames; on success waits 2000 ms and returns 1.
    int OnUpdate() override;

    int Channels() const;                                        // 9 or 16 by the model code
    static int Tiles(int screen) { return kTileCount[screen]; }  // screen 0..7
    // The screens of this unit in radio order: all eight, or for 9 channels
    // 1, 2, 3, 4, 7 and 8 (the 10- and 13-tile screens are absent).
    std::vector<int> PresentScreens() const;

    // Edits. Typed values are held to the spin ranges (intervals 1..300,
    // spot input 1..N) before the wire cuts them to 9 or 4 bits.
    void SetTile(int screen, int tile, int channel);
    void SetSeqInterval(int typed);
    void SetSpotInterval(int typed);
    void SetSpotInput(int typed);
    enum Mask { kSequence = 0, kSpot = 1 };
    void SetChannel(Mask m, int channel, bool on);  // channels 0..N-1 only
    void All(Mask m);                               // bits 0..N-1 set, the others kept
    void None(Mask m);                              // all 16 cleared

    std::string UserScreenFrame() const;  // length 59 or 36
    std::string SequenceFrame() const;
    std::string SpotMonitorFrame() const;
    std::string TransparencyFrame() const;
    std::vector<std::string> UpdateFrames() const;

    // The preview of a screen in a client area of w x h pixels.
    std::vector<PreviewTile> Preview(int screen, int w, int h) const;

    std::array<std::array<uint8_t, kMaxTiles>, kScreens> m_byScreenTile{};
    uint16_t m_wSeqInterval = 0;
    int m_bSeqSkipVideoLoss = 0;
    int m_bAlarmSequence = 0;
    uint16_t m_wSeqMask = 0;
    uint16_t m_wSpotInterval = 0;
    int m_bSpotSkipVideoLoss = 0;
    int m_bSpotMonitorOutput = 0;
    uint16_t m_wSpotMask = 0;
    uint8_t m_bySpotMode = 0;   // 0 monitor output, 1 input channel, 2 auto select
    uint8_t m_bySpotInput = 0;  // as shown, 1..N
    uint8_t m_byStatusTransparency = 0;
    uint8_t m_byMenuTransparency = 0;

private:
    static constexpr int kTileCount[kScreens] = {4, 9, 6, 7, 10, 13, 8, 2};
    uint16_t& MaskOf(Mask m) { return m == kSequence ? m_wSeqMask : m_wSpotMask; }
};
