/*
 * Reads three blocks into plain fields and packs the same fields back into frames. The clock is
 * kept as a base time plus the steady-clock moment it was taken, so the time shown is worked out
 * on demand and no timer is needed. An Update checks the daylight-saving period, clamps the
 * interval, then sends the clock if it was changed, the time server and the daylight-saving block,
 * stopping at the first answer that is not "OK".
 */
#include "setup/DateTimeSetupModel.h"

#include <algorithm>

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupPageText.h"

namespace {
// Adds up the two leading bytes and the data, and compares the low 8 bits with the byte that
// follows. For 7 data bytes the sum covers bytes 0 to 8, the checksum is byte 9, and the reply
// needs at least 20 digits.
bool ChecksumAt(std::string_view reply, size_t count) {
    unsigned sum = 0;
    for (size_t k = 0; k < 2 + count; ++k) sum += SetupReplyByte(reply, k);
    return reply.size() >= (3 + count) * 2 && (sum & 0xFF) == SetupReplyByte(reply, 2 + count);
}
}  // namespace

std::chrono::steady_clock::time_point CDateTimeSetupModel::Now() const {
    return m_Clock ? m_Clock() : std::chrono::steady_clock::now();
}

int CDateTimeSetupModel::GetCameraInfoFromDVR() {
    // Cleared first, so values from an earlier read do not pass for this unit's when a request
    // fails.
    m_stDateTime = m_stDstStart = m_stDstEnd = SetupDateTime{};
    m_strTimeServer.clear();
    for (uint8_t code : {SETUP_DATE_TIME, SETUP_TIME_SERVER, SETUP_DAYLIGHT_SAVING}) {
        std::string reply = SendGet(SetupGetData(code));
        if (reply.empty() || ParsePropertyBlock(code, reply) != 1) return 0;
    }
    return 1;
}

int CDateTimeSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    switch (expectedCode) {
        case SETUP_DATE_TIME:
            m_stDateTime.ReadFrom(reply, 0, true);
            // The moment is taken together with the time it belongs to; ShownDateTime counts from
            // it.
            m_tpDateTime = Now();
            m_nDateOrder = SetupReplyData(reply, 6);
            // The fields are already filled when the checksum is tested, so the return value alone
            // tells whether they may be used.
            return ChecksumAt(reply, 7) ? 1 : 0;
        case SETUP_TIME_SERVER: {
            const uint8_t flags = SetupReplyData(reply, 0);
            m_nUseTimeServer = flags & 1;
            m_nUseClockAdjust = flags >> 1 & 1;
            m_nMaster = flags >> 2 & 1;
            m_nMasterSlave = flags >> 3 & 1;
            m_nPrivateServer = flags >> 4 & 1;
            const uint8_t b2 = SetupReplyData(reply, 2);
            // The interval has 11 bits, the upper three sharing a byte with the time zone.
            // Interval 1440 (0x5A0) with zone 13 arrives as A0 6D: 0x6D & 7 = 5 restores the high
            // part and 0x6D >> 3 = 13 the zone.
            m_nSyncInterval = SetupReplyData(reply, 1) | (b2 & 7u) << 8;
            m_nTimeZone = b2 >> 3;
            m_strTimeServer = ReplyZeroText(reply, 3, kMaxServer);
            return ChecksumAt(reply, 33) ? 1 : 0;
        }
        case SETUP_DAYLIGHT_SAVING:
            m_nUseDst = SetupReplyData(reply, 0);
            m_stDstStart.ReadFrom(reply, 1, false);
            m_stDstEnd.ReadFrom(reply, 6, false);
            return ChecksumAt(reply, 11) ? 1 : 0;
        default:
            return 1;
    }
}

SetupDateTime CDateTimeSetupModel::ShownDateTime() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - m_tpDateTime).count();
    // Whole seconds only, and never backwards, even if a supplied clock steps back.
    return m_stDateTime.Plus(std::max<int64_t>(elapsed, 0));
}

void CDateTimeSetupModel::SetDateTime(const SetupDateTime& t) {
    m_stDateTime = t;
    m_tpDateTime = Now();
    m_bDateTimeChanged = true;
}

void CDateTimeSetupModel::SetDateOrder(int order) {
    m_nDateOrder = order;
    m_bDateTimeChanged = true;
}

void CDateTimeSetupModel::SetUseTimeServer(bool on) {
    m_nUseTimeServer = on ? 1 : 0;
    // Only switching on clears the other box; switching off leaves it alone, so both can be off.
    if (on) m_nUseClockAdjust = 0;
}

void CDateTimeSetupModel::SetUseClockAdjust(bool on) {
    m_nUseClockAdjust = on ? 1 : 0;
    if (on) m_nUseTimeServer = 0;
}

void CDateTimeSetupModel::SetTimeServer(std::string_view name) {
    m_strTimeServer = CutTextBytes(name, kMaxServer);
}

bool CDateTimeSetupModel::DstPeriodRefused(const SetupDateTime& s, const SetupDateTime& e) {
    if (e.year != s.year) return e.year < s.year;
    if (e.month != s.month) return e.month < s.month;
    if (e.day != s.day) return e.day < s.day;  // between days no hour check
    // For a start at 02:30 on the same day, an end at 03:30 is refused and 03:31 is accepted; from
    // 04:00 on the minutes no longer matter.
    return e.hour <= s.hour || (e.hour == s.hour + 1 && e.minute <= s.minute);
}

int CDateTimeSetupModel::UpdateRefusal() const {
    return DstPeriodRefused(m_stDstStart, m_stDstEnd) ? IDS_DST_PERIOD_REFUSED : 0;
}

bool CDateTimeSetupModel::ClampInterval() {
    const unsigned v = std::clamp(m_nSyncInterval, kMinInterval, kMaxInterval);
    const bool changed = v != m_nSyncInterval;
    m_nSyncInterval = v;
    return changed;
}

std::string CDateTimeSetupModel::DateTimeFrame() const {
    std::vector<uint8_t> d;
    ShownDateTime().AppendTo(d, true);
    d.push_back(static_cast<uint8_t>(m_nDateOrder));
    return SetupCommandFrame::Make(SETUP_DATE_TIME, std::move(d)).ToText();
}

std::string CDateTimeSetupModel::TimeServerFrame() const {
    // Mirrors the bit layout that ParsePropertyBlock takes apart, so a change to one needs the
    // same change in the other.
    std::vector<uint8_t> d{
        static_cast<uint8_t>((m_nPrivateServer & 1) << 4 | (m_nMasterSlave & 1) << 3 | (m_nMaster & 1) << 2 |
                             (m_nUseClockAdjust & 1) << 1 | (m_nUseTimeServer & 1)),
        static_cast<uint8_t>(m_nSyncInterval & 0xFF),
        static_cast<uint8_t>(m_nTimeZone << 3 | (m_nSyncInterval >> 8 & 7)),
    };
    const std::string name = CutTextBytes(m_strTimeServer, kMaxServer);
    // The name is padded with zeros to its full 30 bytes, which with the three bytes before it
    // makes the 33 that the reply check counts.
    for (size_t k = 0; k < kMaxServer; ++k) d.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : 0);
    return SetupCommandFrame::Make(SETUP_TIME_SERVER, std::move(d)).ToText();
}

std::string CDateTimeSetupModel::DaylightSavingFrame() const {
    std::vector<uint8_t> d{static_cast<uint8_t>(m_nUseDst)};
    m_stDstStart.AppendTo(d, false);
    m_stDstEnd.AppendTo(d, false);
    return SetupCommandFrame::Make(SETUP_DAYLIGHT_SAVING, std::move(d)).ToText();
}

std::vector<std::string> CDateTimeSetupModel::UpdateFrames() const {
    std::vector<std::string> frames;
    if (m_bDateTimeChanged) frames.push_back(DateTimeFrame());
    frames.push_back(TimeServerFrame());
    frames.push_back(DaylightSavingFrame());
    return frames;
}

int CDateTimeSetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    if (UpdateRefusal() != 0) return 0;
    ClampInterval();
    if (m_bDateTimeChanged) {
        // The clock sent is the one shown; it runs on from here.
        m_stDateTime = ShownDateTime();
        // Base and moment must move together: with the old moment, DateTimeFrame would add the
        // elapsed seconds a second time.
        m_tpDateTime = Now();
        if (SendSet(DateTimeFrame()) != "OK") return 0;
        // Cleared only after "OK", so a refused clock is sent again by the next Update, while a
        // later failure in this one does not repeat it.
        m_bDateTimeChanged = false;
        Wait(2000);
    }
    if (SendSet(TimeServerFrame()) != "OK") return 0;
    if (SendSet(DaylightSavingFrame()) != "OK") return 0;
    Wait(2000);
    return 1;
}
