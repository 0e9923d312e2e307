#pragma once
// The date and time page without its window: the unit's clock and date
// order (0x90), its time server (0x91) and its daylight-saving period
// (0x92), all three in upper-case digits and checked against their
// checksums when read. The clock shown runs on from the moment it was read
// or set, and is sent only after the operator changed it; once the unit has
// taken it, a later Update does not send it again unless it is changed anew.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/SetupDateTime.h"
#include "setup/SetupPageModel.h"

class CDateTimeSetupModel : public CSetupPageModel {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kSheetIndex = 8;
    static constexpr size_t kMaxServer = 30;
    static constexpr unsigned kMinInterval = 3;
    static constexpr unsigned kMaxInterval = 1440;
    int SheetIndex() const override { return kSheetIndex; }

    // clock may be empty (the steady clock).
    explicit CDateTimeSetupModel(Clock clock = {}) : m_Clock(std::move(clock)) {}

    // 0x90, 0x91, 0x92 in order; stops at the first empty reply or bad checksum.
    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // A daylight-saving period the unit would refuse stops the Update before
    // anything is sent.
    int UpdateRefusal() const override;
    int OnUpdate() override;

    // The unit's clock as it stands now: as read or set, moved on since.
    SetupDateTime ShownDateTime() const;
    // The date or time picker changed; also marks the clock for sending.
    void SetDateTime(const SetupDateTime& t);
    void SetDateOrder(int order);  // 0 y/m/d, 1 m/d/y, 2 d/m/y; marks the clock too
    // The two boxes exclude each other.
    void SetUseTimeServer(bool on);
    void SetUseClockAdjust(bool on);
    void SetTimeServer(std::string_view name);

    // The end must lie after the start, by more than an hour on the same day.
    static bool DstPeriodRefused(const SetupDateTime& start, const SetupDateTime& end);
    // 3..1440 minutes; true when the value had to change.
    bool ClampInterval();

    std::string DateTimeFrame() const;  // from ShownDateTime()
    std::string TimeServerFrame() const;
    std::string DaylightSavingFrame() const;
    // What an Update sends now, in order (0x90 only when the clock was changed).
    std::vector<std::string> UpdateFrames() const;

    SetupDateTime m_stDateTime;  // as read or set, at m_tpDateTime
    SetupDateTime m_stDstStart;
    SetupDateTime m_stDstEnd;
    int m_nMasterSlave = 0;  // 0 master, 1 slave
    int m_nTimeZone = 0;     // 0..30, 13 is GMT
    std::string m_strTimeServer;
    int m_nUseTimeServer = 0;
    int m_nUseClockAdjust = 0;
    int m_nMaster = 0;
    int m_nUseDst = 0;
    unsigned m_nSyncInterval = 0;
    int m_nDateOrder = 0;
    int m_nPrivateServer = 0;
    bool m_bDateTimeChanged = false;

private:
    std::chrono::steady_clock::time_point Now() const;
    Clock m_Clock;
    std::chrono::steady_clock::time_point m_tpDateTime{};
};
