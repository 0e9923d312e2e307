/*
 * Reads two 16-bit channel masks from the unit, lets the page change them bit by bit, and sends
 * both back in one frame, low byte first. Bits of channels the model lacks are kept by single
 * edits and by All, but not by None.
 */
#include "setup/CovertSetupModel.h"

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"

int CCovertSetupModel::GetCameraInfoFromDVR() {
    std::string reply = SendGet(SetupGetData(SETUP_COVERT));
    return !reply.empty() && ParsePropertyBlock(SETUP_COVERT, reply) == 1 ? 1 : 0;
}

int CCovertSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    if (expectedCode == SETUP_COVERT) {
        // Bit n stands for channel n: bytes 05 01 give 0x0105, which is channels 0, 2 and 8.
        m_wCovertMonitor = static_cast<uint16_t>(SetupReplyData(reply, 0) | SetupReplyData(reply, 1) << 8);
        m_wCovertWeb = static_cast<uint16_t>(SetupReplyData(reply, 2) | SetupReplyData(reply, 3) << 8);
        m_wCovertMonitorRead = m_wCovertMonitor;
        m_wCovertWebRead = m_wCovertWeb;
    }
    return 1;
}

int CCovertSetupModel::Channels() const {
    return ChannelsForModel(m_nModelCode);
}

bool CCovertSetupModel::IsCovert(Group g, int channel) const {
    const uint16_t mask = g == kMonitor ? m_wCovertMonitor : m_wCovertWeb;
    return channel >= 0 && channel < 16 && (mask >> channel & 1);
}

void CCovertSetupModel::SetCovert(Group g, int channel, bool covert) {
    if (!IsEnabled(channel)) return;
    const uint16_t bit = static_cast<uint16_t>(1u << channel);
    Mask(g) = covert ? (Mask(g) | bit) : (Mask(g) & ~bit);
}

void CCovertSetupModel::All(Group g) {
    // Nine channels give (1 << 9) - 1 = 0x1FF; sixteen give 0xFFFF, since the shift is done in a
    // wider type than the mask.
    Mask(g) |= static_cast<uint16_t>((1u << Channels()) - 1);
}

void CCovertSetupModel::None(Group g) {
    Mask(g) = 0;
}

std::string CCovertSetupModel::UpdateFrame() const {
    return SetupCommandFrame::Make(SETUP_COVERT,
                                   {static_cast<uint8_t>(m_wCovertMonitor), static_cast<uint8_t>(m_wCovertMonitor >> 8),
                                    static_cast<uint8_t>(m_wCovertWeb), static_cast<uint8_t>(m_wCovertWeb >> 8)})
        .ToText();
}

int CCovertSetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    // A refused frame returns at once, without the wait.
    if (SendSetsInOrder(UpdateFrames()) != 1) return 0;
    Wait(2000);
    return 1;
}
