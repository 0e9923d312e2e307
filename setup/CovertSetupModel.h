#pragma once
// The covert channel page without its window: block 0x51 with the channels
// hidden on the unit's monitor and playback, and those hidden from the web.
// The frame goes out on every Update, changed or not.
#include <cstdint>
#include <string>
#include <vector>

#include "setup/SetupPageModel.h"

class CCovertSetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 2;
    int SheetIndex() const override { return kSheetIndex; }

    enum Group { kMonitor = 0, kWeb = 1 };

    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // Sends the frame; on "OK" waits 2000 ms and returns 1.
    int OnUpdate() override;

    // 9 or 16 by the model code; the boxes of channels beyond it are disabled
    // but still show their bits, and those bits go back unchanged.
    int Channels() const;
    bool IsCovert(Group g, int channel) const;  // channel 0-based, any of the 16
    bool IsEnabled(int channel) const { return channel >= 0 && channel < Channels(); }
    // A click on an enabled box; other boxes do not change.
    void SetCovert(Group g, int channel, bool covert);
    void All(Group g);   // bits 0..N-1 set, the others kept
    void None(Group g);  // all 16 cleared

    // 51 04 monitor-low monitor-high web-low web-high checksum.
    std::string UpdateFrame() const;
    std::vector<std::string> UpdateFrames() const { return {UpdateFrame()}; }

    uint16_t m_wCovertMonitor = 0;
    uint16_t m_wCovertWeb = 0;
    uint16_t m_wCovertMonitorRead = 0;
    uint16_t m_wCovertWebRead = 0;

private:
    uint16_t& Mask(Group g) { return g == kMonitor ? m_wCovertMonitor : m_wCovertWeb; }
};
