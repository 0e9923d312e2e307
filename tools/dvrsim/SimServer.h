#pragma once
// The simulator: the units of one config, each on its own loopback port.
#include <memory>
#include <string>
#include <vector>

#include "tools/dvrsim/SimUnit.h"

class CSimServer {
public:
    CSimServer() = default;
    ~CSimServer() { Stop(); }
    CSimServer(const CSimServer&) = delete;
    CSimServer& operator=(const CSimServer&) = delete;

    bool LoadConfigText(std::string_view text, std::string& strError);
    bool LoadConfigFile(const std::string& strPath, std::string& strError);
    CSimUnit& AddUnit(SimUnitConfig config);

    // Starts every unit; on a failure the ones started are stopped again.
    bool Start(std::string& strError);
    void Stop();

    size_t UnitCount() const { return m_units.size(); }
    CSimUnit& Unit(size_t i) { return *m_units.at(i); }
    CSimUnit* FindUnit(const std::string& strName);

private:
    std::vector<std::unique_ptr<CSimUnit>> m_units;
};
