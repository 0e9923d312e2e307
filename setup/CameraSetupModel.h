#pragma once
// The camera page without its window: the titles (0x60), the picture
// adjustment of each channel (0x62) and the audio block (0x30). Update sends
// the three blocks in that order on every press and stops at the first one
// the unit refuses.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/SetupPageModel.h"

class CCameraSetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 0;
    static constexpr size_t kTitleBytes = 16;
    int SheetIndex() const override { return kSheetIndex; }

    // Titles and audio must be read; the adjustment is read but a unit that
    // does not answer it keeps the values of construction.
    int GetInfoDVR() override;
    int GetCameraInfoFromDVR() override;  // 0x60, then 0x62
    int GetPropertyFromDVR();             // 0x30
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    int OnUpdate() override;

    int Channels() const;  // 9 or 16 by the model code

    // The name edit: at most 16 bytes are kept, never half a character.
    void SetTitle(int channel, std::string_view title);
    // The hue slider runs 0..100 for hue -50..+50.
    int HueSliderPos(int channel) const { return m_cHue[channel] + 50; }
    void SetHueSliderPos(int channel, int pos) { m_cHue[channel] = static_cast<int8_t>(pos - 50); }

    // 60 FF, 16 bytes a channel (zero-filled, no terminator at 16), checksum
    // with the FF in it. Units take the FF whatever the channel count.
    std::string TitleFrame() const;
    // 62, 4 x N, brightness contrast saturation hue+50 per channel, checksum.
    std::string AdjustFrame() const;
    // 30 02, channel << 4 | bypass << 3 | gain, rate, checksum.
    std::string AudioFrame() const;
    std::vector<std::string> UpdateFrames() const { return {TitleFrame(), AdjustFrame(), AudioFrame()}; }

    std::array<std::string, 16> m_strTitle;
    std::array<uint8_t, 16> m_byBrightness;
    std::array<uint8_t, 16> m_byContrast;
    std::array<uint8_t, 16> m_bySaturation;
    std::array<int8_t, 16> m_cHue{};
    uint8_t m_byAudioGain = 0;  // 3 bits on the wire; the slider shows 0..5
    int m_nAudioBypass = 0;
    uint8_t m_byAudioChannel = 0;  // 0-based, 4 bits on the wire
    uint8_t m_byAudioRate = 0;     // 0 "  8 KB", 1 "12 KB"

    CCameraSetupModel() {
        m_byBrightness.fill(50);
        m_byContrast.fill(50);
        m_bySaturation.fill(50);
    }
};
