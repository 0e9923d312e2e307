/*
 * Reads the telemetry block into the page's fields and sends the address and baud index back. The
 * port texts are read but are not part of the Set frame.
 */
#include "setup/TelemetrySetupModel.h"

#include <algorithm>
#include <cctype>

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"

namespace {
// 30 bytes from data byte first; zero bytes are skipped, not ends.
std::string PortText(std::string_view reply, size_t first) {
    std::string out;
    // A zero byte in the middle closes up: 'A', 0, 'B' gives "AB".
    for (size_t k = first; k < first + 30; ++k)
        if (uint8_t c = SetupReplyData(reply, k)) out.push_back(static_cast<char>(c));
    return out;
}
}  // namespace

int CTelemetrySetupModel::GetCameraInfoFromDVR() {
    std::string reply = SendGet(SetupGetData(SETUP_TELEMETRY));
    return !reply.empty() && ParsePropertyBlock(SETUP_TELEMETRY, reply) == 1 ? 1 : 0;
}

int CTelemetrySetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    if (expectedCode == SETUP_TELEMETRY) {
        m_nUnitAddress = SetupReplyData(reply, 0);
        m_nBaudIndex = SetupReplyData(reply, 1);
        m_strPortA = PortText(reply, 2);
        // Port B starts at 32 because port A takes the 30 bytes from 2 to 31.
        m_strPortB = PortText(reply, 32);
    }
    return 1;
}

std::string CTelemetrySetupModel::UpdateFrame() const {
    return SetupCommandFrame::Make(SETUP_TELEMETRY, {m_nUnitAddress, m_nBaudIndex}).ToText();
}

int CTelemetrySetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    std::string reply = SendSet(UpdateFrame());
    // Upper-casing lets "ok" pass as well as "OK". An empty reply fails the comparison, so the
    // 2000 ms wait is skipped.
    std::transform(reply.begin(), reply.end(), reply.begin(), [](unsigned char c) { return std::toupper(c); });
    if (reply != "OK") return 0;
    Wait(2000);
    return 1;
}
