#pragma once
// The telemetry page without its window: block 0x72 with the unit address,
// the baud-rate index and the port A and B texts. Update writes the address
// and the index back.
#include <cstdint>
#include <string>

#include "setup/SetupPageModel.h"

class CTelemetrySetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 7;
    int SheetIndex() const override { return kSheetIndex; }

    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // Sends the Set frame from the fields; on "OK" waits 2000 ms and returns 1.
    int OnUpdate() override;

    // The Set frame of the current fields (72 02 address index checksum).
    std::string UpdateFrame() const;

    uint8_t m_nUnitAddress = 0;
    uint8_t m_nBaudIndex = 0;  // 0..5: 1200 .. 38400 bps
    std::string m_strPortA;
    std::string m_strPortB;
};
