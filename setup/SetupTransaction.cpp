#include "setup/SetupTransaction.h"

#include <thread>

#include "platform/Trace.h"
#include "setup/SetupReply.h"

void CSleepSetupWaits::Wait(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

CSetupTransaction::CSetupTransaction(const ISetupUnitTree& units, ISetupTransport& transport, ISetupWaits* waits)
    : m_Units(units), m_Transport(transport), m_pWaits(waits) {}

std::string CSetupTransaction::SendCommand(int site, int unit, std::string_view path, std::string_view data) {
    // One transaction at a time: a nested call (a timer firing inside a wait
    // cursor's event loop) fails instead of interleaving two exchanges.
    if (m_bInTransaction) return {};
    SetupUnitView u;
    if (!m_Units.GetUnit(site, unit, u)) return {};
    m_bInTransaction = true;
    CSetupBusyScope busy(m_pWaits);

    SetupHttpRequest req;
    req.host = u.host;
    req.port = u.port;
    req.object.assign(path);
    for (char c : data)
        if (c != ':') req.object.push_back(c);
    req.user = u.userId;
    req.password = u.password;
    req.receiveTimeout = kReceiveTimeout;
    req.maxHeaderBytes = kSetupReplyHeaderCap;
    const bool isGet = path == kSetupGetPath;

    std::string result;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        SetupHttpReply reply = m_Transport.Get(req);
        if (!reply.ok || reply.status == 401) continue;
        if (auto parsed = ParseSetupReply(reply.rawHeaders, isGet)) {
            result = std::move(*parsed);
            break;
        }
    }
    // Only the path and the command byte: a block may carry a mail password.
    TRACE("setup %.*s%.2s -> %s\n", static_cast<int>(path.size()), path.data(),
          data.size() >= 2 ? data.data() : "", result.empty() ? "failed" : "done");
    m_bInTransaction = false;
    return result;
}
