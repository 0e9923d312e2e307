/*
 * Requests the system information block from the unit and turns seven bytes of the reply into two
 * dotted version texts. An empty reply counts as failure and leaves both texts as they were.
 */
#include "setup/SystemInfoModel.h"

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"

namespace {
// Characters in order, a point after the first; the text ends at a zero byte.
std::string VersionText(std::initializer_list<uint8_t> chars) {
    std::string out;
    bool first = true;
    for (uint8_t c : chars) {
        if (c == 0) break;
        out.push_back(static_cast<char>(c));
        // The point follows the first character even when nothing comes after it: '3' then a zero
        // byte gives "3.".
        if (first) out.push_back('.');
        first = false;
    }
    return out;
}
}  // namespace

int CSystemInfoModel::GetCameraInfoFromDVR() {
    std::string reply = SendGet(SetupGetData(SETUP_SYSTEM_INFO));
    return !reply.empty() && ParsePropertyBlock(SETUP_SYSTEM_INFO, reply) == 1 ? 1 : 0;
}

int CSystemInfoModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    if (expectedCode == SETUP_SYSTEM_INFO) {
        uint8_t d[7];
        for (size_t k = 0; k < 7; ++k) d[k] = SetupReplyData(reply, k);
        // The bytes are listed highest index first because the reply holds the characters in
        // reverse: '5', '2', '0', '1' becomes "1.025".
        m_strVersionA = VersionText({d[3], d[2], d[1], d[0]});
        m_strVersionB = VersionText({d[6], d[5], d[4]});
    }
    return 1;
}

int CSystemInfoModel::OnUpdate() {
    Wait(2000);
    return 1;
}

std::string CSystemInfoModel::ModelName() const {
    return IsNineChannelModel(m_nModelCode) ? "Quelt DVR-9" : "Quelt DVR-16";
}
