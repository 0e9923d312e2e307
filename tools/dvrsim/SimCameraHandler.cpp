// "/cgi-bin/nph-cgi-camctrl?3A1A-3:MAC": camera control. The unit keeps every
// command in the order it came, so tests can read what the pad sent.
#include "tools/dvrsim/SimCamera.h"
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

std::vector<std::string> CSimCameraLog::Commands() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_Commands;
}

void CSimCameraLog::Add(const std::string& command) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_Commands.push_back(command);
}

namespace {
void OnCamera(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    unit.State<CSimCameraLog>().Add(req.strQuery);
    unit.Reply(conn, req, MakeRetReply("ok"));
}

SimRegistrar s_reg([](CSimRegistry& r) { r.AddCgi("/cgi-bin/nph-cgi-camctrl", "", &OnCamera); });
}  // namespace
