/*
 * Reads a unit's mail settings and recipients into editable fields and turns them back into
 * frames. Loading takes the settings block first, because its count decides how many recipients
 * are then selected and read one at a time. The edit methods change only the fields and m_Users;
 * nothing reaches the unit until OnUpdate sends the settings frame followed by one frame per row.
 */
#include "setup/MailSetupModel.h"

#include <algorithm>

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupPageText.h"

int CMailSetupModel::GetCameraInfoFromDVR() {
    std::string settings = SendGet(SetupGetData(SETUP_MAIL));
    if (settings.empty()) return 0;
    ParsePropertyBlock(SETUP_MAIL, settings);
    // No more recipients than the table holds, whatever the count says.
    const size_t count = std::min<size_t>(m_byUserCount, kMaxRecipients);
    // The old list is dropped only once the settings have arrived. If a later recipient reply is
    // empty, the rows read up to then stay and the result is 0.
    m_Users.clear();
    for (size_t i = 0; i < count; ++i) {
        (void)SendSet(SelectFrame(i));  // the unit's answer to the select is not looked at
        std::string user = SendGet(SetupGetData(SETUP_MAIL_USER_SELECT));
        if (user.empty()) return 0;
        ParsePropertyBlock(SETUP_MAIL_USER_SELECT, user, i);
    }
    return 1;
}

int CMailSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply, size_t index) {
    if (reply.empty()) return 0;
    if (expectedCode == SETUP_MAIL) {
        m_strSmtpServer = ReplyZeroText(reply, 0, kMaxServer);
        // Low byte first: 4B 02 gives 587. The shift binds tighter than the |, so no brackets are
        // needed.
        m_wSmtpPort = static_cast<uint16_t>(SetupReplyData(reply, 32) | SetupReplyData(reply, 33) << 8);
        m_byEvents = SetupReplyData(reply, 34);
        m_byStartHour = SetupReplyData(reply, 35);
        // Minutes become combo items by dropping the units digit: 35 turns into item 3, which an
        // Update sends back as 30.
        m_byStartMinItem = static_cast<uint8_t>(MinuteItem(SetupReplyData(reply, 36)));
        m_byEndHour = SetupReplyData(reply, 37);
        m_byEndMinItem = static_cast<uint8_t>(MinuteItem(SetupReplyData(reply, 38)));
        m_byEveryHour = SetupReplyData(reply, 39);
        m_byEveryMinItem = static_cast<uint8_t>(MinuteItem(SetupReplyData(reply, 40)));
        m_byEveryEvents = SetupReplyData(reply, 41);
        const uint8_t flags = SetupReplyData(reply, 42);
        m_nEveryTime = flags & 1;
        m_nEveryEvents = flags >> 1 & 1;
        m_nMailEnable = flags >> 2 & 1;
        m_byUserCount = SetupReplyData(reply, 43);
    } else if (expectedCode == SETUP_MAIL_USER_SELECT && index < kMaxRecipients) {
        // The list grows to reach the index, so any rows skipped over hold default values.
        if (m_Users.size() <= index) m_Users.resize(index + 1);
        MailRecipient& u = m_Users[index];
        u.use = SetupReplyData(reply, 0);
        u.name = ReplyZeroText(reply, 1, kMaxName);
        // The address is length - 9 bytes; a length below 9 gives none, and
        // neither the table's limit nor the end of the reply is passed.
        const int length = SetupReplyByte(reply, 1);
        // Takes off the two leading bytes, the checksum, and the nine data bytes for the use flag
        // and name. A 28-byte reply leaves 16 address bytes, matching a length byte of 25.
        const size_t present = reply.size() / 2 > 3 + 9 ? reply.size() / 2 - 3 - 9 : 0;  // not the checksum
        const size_t n = std::min<size_t>({length > 9 ? static_cast<size_t>(length - 9) : 0, kMaxAddress, present});
        u.address.clear();
        for (size_t k = 0; k < n; ++k) u.address.push_back(static_cast<char>(SetupReplyData(reply, 9 + k)));
    }
    return 1;
}

// SettingsFrame keeps three bits of the port's high byte, so without this test port 2525 would go
// out as 477.
int CMailSetupModel::UpdateRefusal() const {
    return m_wSmtpPort > kMaxPort ? IDS_MAIL_PORT_RANGE : 0;
}

bool CMailSetupModel::AddressTaken(std::string_view address, size_t exceptRow) const {
    for (size_t i = 0; i < m_Users.size(); ++i)
        if (i != exceptRow && m_Users[i].address == address) return true;
    return false;
}

CMailSetupModel::Edit CMailSetupModel::AddRecipient(std::string_view name, std::string_view address) {
    if (name.empty() || address.empty()) return Edit::Empty;
    MailRecipient u{1, CutTextBytes(name, kMaxName), CutTextBytes(address, kMaxAddress)};
    // Passing the list size exempts no row. The address is compared after cutting, so two that
    // differ only beyond 128 bytes count as the same. A duplicate is reported even when the list
    // is full.
    if (AddressTaken(u.address, m_Users.size())) return Edit::Duplicate;
    if (m_Users.size() >= kMaxRecipients) return Edit::ListFull;
    m_Users.push_back(std::move(u));
    return Edit::Done;
}

CMailSetupModel::Edit CMailSetupModel::ChangeRecipient(size_t row, std::string_view name, std::string_view address) {
    // A row outside the list also yields Empty, for which MessageOf gives no message. On any
    // refusal the row keeps both old texts, and its use flag is never changed here.
    if (row >= m_Users.size()) return Edit::Empty;
    if (name.empty() || address.empty()) return Edit::Empty;
    std::string cutAddress = CutTextBytes(address, kMaxAddress);
    if (AddressTaken(cutAddress, row)) return Edit::Duplicate;
    m_Users[row].name = CutTextBytes(name, kMaxName);
    m_Users[row].address = std::move(cutAddress);
    return Edit::Done;
}

// Later rows move up by one, which also changes the row number their frames carry.
void CMailSetupModel::DeleteRecipient(size_t row) {
    if (row < m_Users.size()) m_Users.erase(m_Users.begin() + static_cast<std::ptrdiff_t>(row));
}

void CMailSetupModel::SetRecipientUse(size_t row, bool use) {
    if (row < m_Users.size()) m_Users[row].use = use ? 1 : 0;
}

int CMailSetupModel::MessageOf(Edit e) {
    switch (e) {
        case Edit::Duplicate:
            return IDS_MAIL_DUPLICATE;
        case Edit::ListFull:
            return IDS_MAIL_LIST_FULL;
        default:
            return 0;
    }
}

void CMailSetupModel::SetServer(std::string_view server) {
    m_strSmtpServer = CutTextBytes(server, kMaxServer);
}

void CMailSetupModel::SetEvent(int bit, bool on) {
    if (bit < 0 || bit > 7) return;
    const uint8_t b = static_cast<uint8_t>(1u << bit);
    m_byEvents = on ? (m_byEvents | b) : (m_byEvents & ~b);
}

std::string CMailSetupModel::SettingsFrame() const {
    // The server name always fills 32 bytes, padded with zeros, so the fields after it keep the
    // offsets that ParsePropertyBlock reads: port at 32, flags at 42, count at 43.
    std::vector<uint8_t> d(kMaxServer, 0);
    std::copy_n(m_strSmtpServer.begin(), std::min(m_strSmtpServer.size(), kMaxServer), d.begin());
    d.push_back(static_cast<uint8_t>(m_wSmtpPort & 0xFF));
    d.push_back(static_cast<uint8_t>(m_wSmtpPort >> 8 & 7));
    d.push_back(m_byEvents);
    d.push_back(m_byStartHour);
    d.push_back(static_cast<uint8_t>(m_byStartMinItem * 10));
    d.push_back(m_byEndHour);
    d.push_back(static_cast<uint8_t>(m_byEndMinItem * 10));
    d.push_back(m_byEveryHour);
    d.push_back(static_cast<uint8_t>(m_byEveryMinItem * 10));
    d.push_back(m_byEveryEvents);
    d.push_back(static_cast<uint8_t>((m_nEveryTime ? 1 : 0) | (m_nEveryEvents ? 2 : 0) | (m_nMailEnable ? 4 : 0)));
    // The count comes from the edited list and not from m_byUserCount, which still holds what the
    // unit announced at loading.
    d.push_back(static_cast<uint8_t>(m_Users.size()));
    return SetupCommandFrame::Make(SETUP_MAIL, std::move(d)).ToText();
}

// The row must exist; it is not checked here. The row number comes first, so name and address sit
// one byte later than in the reply to a select. The name is padded to 8 bytes while the address
// keeps its own length: 16 address bytes make 26 data bytes.
std::string CMailSetupModel::RecipientFrame(size_t row) const {
    const MailRecipient& u = m_Users[row];
    std::vector<uint8_t> d{static_cast<uint8_t>(row), static_cast<uint8_t>(u.use ? 1 : 0)};
    const std::string name = CutTextBytes(u.name, kMaxName);
    for (size_t k = 0; k < kMaxName; ++k) d.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : 0);
    const std::string address = CutTextBytes(u.address, kMaxAddress);
    d.insert(d.end(), address.begin(), address.end());
    return SetupCommandFrame::Make(SETUP_MAIL_USER, std::move(d)).ToText();
}

std::string CMailSetupModel::SelectFrame(size_t index) const {
    return SetupCommandFrame::Make(SETUP_MAIL_USER_SELECT, {static_cast<uint8_t>(index)}).ToText();
}

std::vector<std::string> CMailSetupModel::UpdateFrames() const {
    std::vector<std::string> frames{SettingsFrame()};
    for (size_t i = 0; i < m_Users.size() && i < kMaxRecipients; ++i) frames.push_back(RecipientFrame(i));
    return frames;
}

// The port is checked before anything is sent, so that refusal leaves the unit untouched. A
// refusal in the middle of sending returns 0 with the earlier frames already delivered.
int CMailSetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    if (UpdateRefusal() != 0) return 0;
    if (SendSetsInOrder(UpdateFrames()) != 1) return 0;
    Wait(2000);
    return 1;
}
