#pragma once
// The alarm and record page without its window: recording times (0x12,
// 0x13), motion mode and sensitivity (0x16) and area (0x17) per channel,
// the four alarm outputs (0x20) with their sources (0x21), the alarm input
// names (0x74, 0x75) and the buzzer (0x7A). Update is planned from the
// edited values against the values last read or written: a list of steps,
// each a list of Set frames, sent with a budget of two failed attempts per
// step, "1f001f" last when a recording time or a motion block went out.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StringIds.h"
#include "setup/SetupPageModel.h"

class CRecordSetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 1;
    static constexpr int kOutputs = 4;
    static constexpr size_t kNameBytes = 16;
    static constexpr unsigned kMaxAlarmOff = 300;
    int SheetIndex() const override { return kSheetIndex; }

    enum Step {
        kPreRecord,
        kPostRecord,
        kMotionParam,
        kMotionArea,
        kAlarmOut,
        kAlarmOutSource,
        kNames1_8,
        kNames9_16,
        kBuzzer,
        kUpdateAll
    };
    struct PlannedFrame {
        std::string text;
        int item = 0;  // channel or output of the frame
    };
    struct PlannedStep {
        Step step;
        std::vector<PlannedFrame> frames;
    };

    void SetVideoStandard(bool ntsc) { m_bNtsc = ntsc; }
    bool IsNtsc() const { return m_bNtsc; }

    // The nine blocks in order; the first empty reply ends it with 0.
    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    int OnUpdate() override;

    int Channels() const;     // 9 or 16 by the model code
    bool FineMotion() const;  // 1610 and 910: 16 area rows, sensitivity 0..29, areas sent
    int AreaRows() const { return FineMotion() ? 16 : 12; }
    int AreaLength() const { return FineMotion() ? 33 : 25; }
    int SensitivityMax() const { return FineMotion() ? 29 : 9; }

    // Edits.
    // A mode change clears (Full) or sets (Area) bit 4; going to Full keeps
    // rows 0 and 1 aside and clears them, going back to Area restores them.
    void SetAreaMode(int channel, bool area);
    bool IsAreaMode(int channel) const { return (m_byMotionMode[channel] >> 4) == 1; }
    bool IsFullMode(int channel) const { return (m_byMotionMode[channel] >> 4) == 0; }
    // The alarm-off time of an output, 0..511 on the wire; 0 when stored,
    // else the refusing message (above 300: nothing stored).
    unsigned AlarmOffTime(int output) const;
    int SetAlarmOffTime(int output, unsigned seconds);
    void SetAutoOff(int output, bool autoOff);
    bool IsAutoOff(int output) const { return m_byOutFlags[output] & 0x10; }
    void SetInput(int output, int input, bool on);  // inputs 0..15
    bool Input(int output, int input) const;
    void AllInputs(int output, bool on);
    // Combo items 0..N-1 pick a channel, item N is "All".
    void SetVideoLossItem(int output, int item);
    void SetMotionItem(int output, int item);
    int VideoLossItem(int output) const;
    int MotionItem(int output) const;
    // At most 16 bytes, never half a character.
    void SetAlarmName(int input, std::string_view name);

    // What Update would send now, step by step (steps without frames left out).
    std::vector<PlannedStep> PlanUpdate() const;
    // Each frame in step order, for a look at the whole transcript.
    std::vector<std::string> UpdateFrames() const;

    uint8_t m_byPreRecord = 3, m_byPreRecordRead = 3;
    uint8_t m_byPostRecord = 3, m_byPostRecordRead = 3;
    std::array<uint8_t, 16> m_byMotionMode{}, m_byMotionModeRead{};
    std::array<uint8_t, 16> m_byMotionSense{}, m_byMotionSenseRead{};
    std::array<uint8_t, 16> m_byAreaChannel{};
    using AreaRowsArray = std::array<std::array<uint16_t, 16>, 16>;
    AreaRowsArray m_wAreaRows{}, m_wAreaRowsRead{}, m_wAreaSaved{};
    std::array<uint8_t, kOutputs> m_byOutFlags{}, m_byOutFlagsRead{};
    std::array<uint8_t, kOutputs> m_byOutTime{}, m_byOutTimeRead{};
    std::array<uint8_t, kOutputs> m_bySrcInputsLo{}, m_bySrcInputsHi{}, m_bySrcEvents{}, m_bySrcChannels{};
    std::array<std::string, 16> m_strAlarmName;
    int m_nBuzzerOn = 0;
    uint8_t m_byBuzzerSeconds = 0;
    bool m_bCommonRead = false, m_bMotionRead = false, m_bAlarmRead = false;

private:
    std::string NameFrame(uint8_t code, int first) const;
    void Commit(Step step, int item);
    bool m_bNtsc = true;
};
