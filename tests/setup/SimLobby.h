#pragma once
// A simulated unit "Lobby" for the remote setup window tests, and the unit
// tree and transaction that reach it as the administrator.
#include <string>

#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "tests/setup/SetupFakes.h"
#include "tools/dvrsim/SimServer.h"

inline CSimUnit& AddLobby(CSimServer& sim, int nModel) {
    SimUnitConfig cfg;
    cfg.strName = "Lobby";
    cfg.nModel = nModel;
    return sim.AddUnit(cfg);
}

// The unit is site 0, unit 0 of the tree once Start has run.
struct CSimLobby {
    explicit CSimLobby(int nModel) : nModel(nModel), unit(AddLobby(sim, nModel)) {}
    bool Start(std::string& err) {
        if (!sim.Start(err)) return false;
        tree.units[{0, 0}] = {"Lobby", unit.Host(), unit.Port(), "admin", "1234", nModel, 1};
        return true;
    }

    int nModel;
    CSimServer sim;
    CSimUnit& unit;
    CFakeUnitTree tree;
    CSetupHttpTransport http;
    CSetupTransaction tx{tree, http};
    CAdminSetupHost host;
    CRecordingWaits waits;
};
