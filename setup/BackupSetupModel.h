#pragma once
// The backup page without its window: the job block 0x93 (upper-case
// digits), the start frame 98 00 98 that this page sends itself, and the
// watch of the job through the status block 0x94, polled once a second.
#include <cstdint>
#include <string>
#include <vector>

#include "setup/SetupDateTime.h"
#include "setup/SetupPageModel.h"

// The progress window of the watch. Its waits (ISetupWaits) keep the
// windows painting, so the watch never freezes them.
class IBackupProgress {
public:
    virtual ~IBackupProgress() = default;
    virtual void Open() = 0;  // title 41642, bar 0..100, no Cancel
    // A status text; percent -1 leaves the bar where it is.
    virtual void Show(int textId, int percent) = 0;
    // closeNow: the window goes at once; otherwise it stays with its last
    // text until the operator closes it, and the call returns at once.
    virtual void End(bool closeNow) = 0;
    // A message box (the CD job note).
    virtual void Message(int textId) = 0;
};

class CBackupSetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 9;
    static constexpr int kMaxFailedPolls = 10;
    static constexpr int kStatusProcessing = 0;
    static constexpr int kStatusDone = 50;
    static constexpr int kStatusPreparing = 60;
    enum Medium { kHdd = 0, kUsbHdd, kUsbMemory, kCd, kEraseCdRw };
    int SheetIndex() const override { return kSheetIndex; }

    void SetProgress(IBackupProgress* progress) { m_pProgress = progress; }

    int GetCameraInfoFromDVR() override;
    // Compares the checksum; 0 also when it is off.
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // A range whose end is not after its start refuses the Update.
    int UpdateRefusal() const override;
    int OnUpdate() override;

    // What the window shows when it is first created: the unit's range, and
    // every other choice cleared.
    void ClearChoices();

    int Channels() const;  // 9 or 16 by the model code
    bool ChannelEnabled(int channel) const { return !m_nAllChannels && channel >= 0 && channel < Channels(); }
    void SetChannel(int channel, bool on);

    uint8_t OptionsByte() const;
    std::string JobFrame() const;
    std::vector<std::string> UpdateFrames() const;  // the job, then 98 00 98

    // The text of a status (string id), 0 for a status the table lacks.
    static int StatusText(int status);
    static bool StatusGoesOn(int status) { return status == kStatusProcessing || status == kStatusPreparing; }

    SetupDateTime m_stBackupStart;
    SetupDateTime m_stBackupEnd;
    int m_nEventOnly = 0;
    int m_nUseMark = 0;
    int m_nAutoPlayer = 0;
    int m_nAllChannels = 0;
    uint16_t m_wChannelMask = 0;
    int m_nBackupMedium = kHdd;
    int m_nBackupStatus = 0;
    int m_nBackupPercent = 0;

private:
    int Watch();
    IBackupProgress* m_pProgress = nullptr;
};
