/*
 * Reads the backup settings from the unit, packs the operator's choices into a job frame and
 * follows the job until it ends. An update checks the time range, sends the job and then the start
 * frame; after that it either just shows a note for CD work or polls the status. One parser
 * decodes both the settings and the status replies into the members, and the polling loop reads
 * status and percent from there.
 */
#include "setup/BackupSetupModel.h"

#include <tuple>

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupPageText.h"

namespace {
// Sum of the command, the length and count data bytes against the byte
// after them.
bool ChecksumAt(std::string_view reply, size_t count) {
    unsigned sum = 0;
    // A reply has two characters per byte. For a status block with data 0 and 40 the sum is 0x94 +
    // 2 + 0 + 0x28 = 0xBE, which must equal byte 4, so at least 10 characters are needed.
    for (size_t k = 0; k < 2 + count; ++k) sum += SetupReplyByte(reply, k);
    return reply.size() >= (3 + count) * 2 && (sum & 0xFF) == SetupReplyByte(reply, 2 + count);
}

// Ties compare from left to right, so the year decides first and the minute last. The result holds
// references and must not outlive its argument.
auto Key(const SetupDateTime& t) {
    return std::tie(t.year, t.month, t.day, t.hour, t.minute);
}
}  // namespace

int CBackupSetupModel::GetCameraInfoFromDVR() {
    // Cleared first, so an empty reply does not leave an earlier range on the page.
    m_stBackupStart = m_stBackupEnd = SetupDateTime{};
    std::string reply = SendGet(SetupGetData(SETUP_BACKUP));
    return !reply.empty() && ParsePropertyBlock(SETUP_BACKUP, reply) == 1 ? 1 : 0;
}

int CBackupSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    if (expectedCode == SETUP_BACKUP) {
        m_stBackupStart.ReadFrom(reply, 0, false);
        m_stBackupEnd.ReadFrom(reply, 5, false);
        // Low byte first: 0x05 then 0x01 gives 0x0105, which is channels 0, 2 and 8.
        m_wChannelMask = static_cast<uint16_t>(SetupReplyData(reply, 10) | SetupReplyData(reply, 11) << 8);
        const uint8_t options = SetupReplyData(reply, 12);
        // Only bits 1 to 3 are taken over; the all-channels choice and the medium keep their
        // present values.
        m_nEventOnly = options >> 1 & 1;
        m_nUseMark = options >> 2 & 1;
        m_nAutoPlayer = options >> 3 & 1;
        return ChecksumAt(reply, 13) ? 1 : 0;
    }
    if (expectedCode == SETUP_BACKUP_STATUS) {
        m_nBackupStatus = SetupReplyData(reply, 0);
        // The second byte counts as a percentage only while processing; other statuses leave the
        // last one standing.
        if (m_nBackupStatus == kStatusProcessing) m_nBackupPercent = SetupReplyData(reply, 1);
        return ChecksumAt(reply, 2) ? 1 : 0;
    }
    return 1;
}

void CBackupSetupModel::ClearChoices() {
    m_nAllChannels = m_nEventOnly = m_nUseMark = m_nAutoPlayer = 0;
    m_wChannelMask = 0;
    m_nBackupMedium = kHdd;
    m_nBackupPercent = 0;
}

int CBackupSetupModel::Channels() const {
    return ChannelsForModel(m_nModelCode);
}

void CBackupSetupModel::SetChannel(int channel, bool on) {
    // Rejecting channels the model lacks also keeps the shift inside the 16-bit mask.
    if (channel < 0 || channel >= Channels()) return;
    const uint16_t bit = static_cast<uint16_t>(1u << channel);
    m_wChannelMask = on ? (m_wChannelMask | bit) : (m_wChannelMask & ~bit);
}

uint8_t CBackupSetupModel::OptionsByte() const {
    // Event only, auto player and the USB memory medium (2) give 2 + 8 + 0x20 = 0x2A.
    return static_cast<uint8_t>((m_nAllChannels ? 1 : 0) | (m_nEventOnly ? 2 : 0) | (m_nUseMark ? 4 : 0) |
                                (m_nAutoPlayer ? 8 : 0) | (m_nBackupMedium & 7) << 4);
}

std::string CBackupSetupModel::JobFrame() const {
    std::vector<uint8_t> d;
    m_stBackupStart.AppendTo(d, false);
    m_stBackupEnd.AppendTo(d, false);
    d.push_back(static_cast<uint8_t>(m_wChannelMask));
    d.push_back(static_cast<uint8_t>(m_wChannelMask >> 8));
    d.push_back(OptionsByte());
    return SetupCommandFrame::Make(SETUP_BACKUP, std::move(d)).ToText();
}

std::vector<std::string> CBackupSetupModel::UpdateFrames() const {
    return {JobFrame(), SetupControlFrame(SETUP_UPDATE_COMPLETE)};
}

int CBackupSetupModel::UpdateRefusal() const {
    // An equal start and end is refused too.
    return Key(m_stBackupEnd) > Key(m_stBackupStart) ? 0 : IDS_BACKUP_END_BEFORE_START;
}

int CBackupSetupModel::StatusText(int status) {
    // Relies on the string ids of statuses 0 to 16 being consecutive: status 3 is the processing
    // id plus 3.
    if (status >= 0 && status <= 16) return IDS_BACKUP_PROCESSING + status;
    switch (status) {
        case 30:
            return IDS_BACKUP_UNKNOWN_ERROR;
        case kStatusDone:
            return IDS_BACKUP_DONE;
        case kStatusPreparing:
            return IDS_BACKUP_PREPARING;
        default:
            return 0;
    }
}

int CBackupSetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    m_nBackupPercent = 0;
    // Tested before anything is sent, so a refused range never reaches the unit.
    if (UpdateRefusal() != 0) return 0;
    if (SendSet(JobFrame()) != "OK") return 0;
    // The start frame only has to be answered.
    if (SendSet(SetupControlFrame(SETUP_UPDATE_COMPLETE)).empty()) return 0;
    if (m_nBackupMedium == kCd || m_nBackupMedium == kEraseCdRw) {
        // The unit does not answer during CD work, so it is not watched.
        if (m_pProgress) m_pProgress->Message(IDS_BACKUP_CD_JOB);
        return 1;
    }
    return Watch();
}

// Returns 1 on every path, because the job has been started by now; how it ended is told only
// through the progress window.
int CBackupSetupModel::Watch() {
    if (m_pProgress) m_pProgress->Open();
    int failed = 0;
    while (true) {
        std::string reply = SendGet(SetupGetData(SETUP_BACKUP_STATUS));
        if (!reply.empty() && ParsePropertyBlock(SETUP_BACKUP_STATUS, reply) == 1) {
            // Only failures in a row count towards giving up.
            failed = 0;
            const int status = m_nBackupStatus;
            const int text = StatusText(status);
            int percent = status == kStatusProcessing ? m_nBackupPercent : status == kStatusDone ? 100 : -1;
            if (text != 0 && m_pProgress) m_pProgress->Show(text, percent);
            // A status without a text shows nothing new and, as it is not one that goes on, ends
            // the watch.
            if (StatusGoesOn(status)) {
                Wait(1000);
                continue;
            }
            if (status == kStatusDone) {
                // Leaves the finished text and the full bar in view for three seconds before the
                // window closes.
                Wait(3000);
                if (m_pProgress) m_pProgress->End(true);
            } else if (m_pProgress) {
                // An error stays in view until the operator has read it.
                m_pProgress->End(false);
            }
            return 1;
        }
        // With a limit of 10, nine failed polls are each followed by a one-second wait and the
        // tenth gives up.
        if (++failed >= kMaxFailedPolls) {
            // The job was sent; only its outcome is not known.
            if (m_pProgress) {
                m_pProgress->Show(IDS_BACKUP_STATE_UNKNOWN, -1);
                m_pProgress->End(false);
            }
            return 1;
        }
        Wait(1000);
    }
}
