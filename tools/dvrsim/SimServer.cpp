/*
 * Loads, owns and runs the simulated units. Configs are parsed into a local list first, so a
 * failed load adds no unit. Start goes through the units in order of adding and gives up at the
 * first failure, naming that unit in the error.
 */
#include "tools/dvrsim/SimServer.h"

bool CSimServer::LoadConfigText(std::string_view text, std::string& strError) {
    std::vector<SimUnitConfig> units;
    if (!ParseSimConfig(text, units, strError)) return false;
    for (auto& u : units) AddUnit(std::move(u));
    return true;
}

bool CSimServer::LoadConfigFile(const std::string& strPath, std::string& strError) {
    std::vector<SimUnitConfig> units;
    if (!LoadSimConfigFile(strPath, units, strError)) return false;
    for (auto& u : units) AddUnit(std::move(u));
    return true;
}

CSimUnit& CSimServer::AddUnit(SimUnitConfig config) {
    m_units.push_back(std::make_unique<CSimUnit>(std::move(config)));
    return *m_units.back();
}

bool CSimServer::Start(std::string& strError) {
    for (auto& u : m_units) {
        if (!u->Start(strError)) {
            strError = u->Config().strName + ": " + strError;
            // Reaches the failed unit and those not yet started as well.
            Stop();
            return false;
        }
    }
    return true;
}

void CSimServer::Stop() {
    for (auto& u : m_units) u->Stop();
}

CSimUnit* CSimServer::FindUnit(const std::string& strName) {
    for (auto& u : m_units)
        if (u->Config().strName == strName) return u.get();
    return nullptr;
}
