#pragma once
// Simulated units "Unit0", "Unit1", ... for the event tests.
#include <string>

#include "tools/dvrsim/SimServer.h"

// n units; unit nOther (when 0 or more) takes the password strOther instead
// of the default credentials.
inline void AddNamedUnits(CSimServer& sim, int n, int nOther = -1, const std::string& strOther = std::string()) {
    for (int i = 0; i < n; ++i) {
        SimUnitConfig c;
        c.strName = "Unit" + std::to_string(i);
        if (i == nOther) c.strPassword = strOther;
        sim.AddUnit(c);
    }
}
