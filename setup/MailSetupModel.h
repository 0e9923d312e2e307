#pragma once
// The mail notification page without its window: the settings block 0x6E,
// the recipients read one by one (a Set of 0x6F selects, a Get of 6F006F
// reads), and on Update the settings and one 0x78 frame per recipient.
#include <cstdint>
#include <string>
#include <vector>

#include "setup/SetupPageModel.h"

struct MailRecipient {
    int use = 1;
    std::string name;     // at most 8 bytes
    std::string address;  // at most 128 bytes
    bool operator==(const MailRecipient&) const = default;
};

class CMailSetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 5;
    static constexpr size_t kMaxRecipients = 100;
    static constexpr size_t kMaxName = 8;
    static constexpr size_t kMaxAddress = 128;
    static constexpr size_t kMaxServer = 32;
    // The frame carries 11 bits of the port.
    static constexpr int kMaxPort = 0x7FF;
    int SheetIndex() const override { return kSheetIndex; }

    // Event bits of the settings block.
    enum Event {
        kAdminPwChanged = 0,
        kDiskFull,
        kMotionDetect,
        kAlarmOn,
        kMenuModified,
        kVideoLoss,
        kPowerOnOff,
        kNoEvent
    };

    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override {
        return ParsePropertyBlock(expectedCode, reply, 0);
    }
    // For 0x6F the recipient at index (0-based, below kMaxRecipients).
    int ParsePropertyBlock(int expectedCode, std::string_view reply, size_t index);
    // A port the frame cannot carry refuses the Update before it starts.
    int UpdateRefusal() const override;
    // Settings, then each recipient in row order; stops at the first refusal;
    // on success waits 2000 ms and returns 1.
    int OnUpdate() override;

    // Edits. A new recipient or a change is refused when another row has the
    // same address (a row is no duplicate of itself), when a field is empty,
    // or, for a new one, when the list is full. Texts are cut to their limits.
    enum class Edit { Done, Duplicate, Empty, ListFull };
    Edit AddRecipient(std::string_view name, std::string_view address);
    Edit ChangeRecipient(size_t row, std::string_view name, std::string_view address);
    void DeleteRecipient(size_t row);
    void SetRecipientUse(size_t row, bool use);
    // The message an edit result shows, 0 for none.
    static int MessageOf(Edit e);

    void SetServer(std::string_view server);
    bool Event(int bit) const { return m_byEvents >> bit & 1; }
    void SetEvent(int bit, bool on);
    void SetAllEvents(bool on) { m_byEvents = on ? 0xFF : 0; }
    // Minute combos hold items 0..5 for 0, 10, .. 50 minutes.
    static int MinuteItem(uint8_t minuteByte) { return minuteByte / 10; }

    std::string SettingsFrame() const;
    std::string RecipientFrame(size_t row) const;
    std::string SelectFrame(size_t index) const;
    std::vector<std::string> UpdateFrames() const;

    std::string m_strSmtpServer;
    uint16_t m_wSmtpPort = 0;
    uint8_t m_byEvents = 0;
    uint8_t m_byStartHour = 0, m_byStartMinItem = 0;
    uint8_t m_byEndHour = 0, m_byEndMinItem = 0;
    uint8_t m_byEveryHour = 0, m_byEveryMinItem = 0;
    uint8_t m_byEveryEvents = 0;
    int m_nEveryTime = 0;
    int m_nEveryEvents = 0;
    int m_nMailEnable = 0;
    uint8_t m_byUserCount = 0;  // as the unit announced it
    std::vector<MailRecipient> m_Users;

private:
    bool AddressTaken(std::string_view address, size_t exceptRow) const;
};
