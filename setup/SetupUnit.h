#pragma once
// What the remote setup needs to know of a unit of the connection tree.
#include <string>

struct SetupUnitView {
    std::string name;
    std::string host;
    int port = 80;
    std::string userId;
    std::string password;
    int modelCode = 1610;
    int unitReady = 0;
};

class ISetupUnitTree {
public:
    virtual ~ISetupUnitTree() = default;
    // Copy of the unit at (site, unit); false when there is none.
    virtual bool GetUnit(int site, int unit, SetupUnitView& out) const = 0;
    // New DVR credentials that the unit accepted, so later requests carry them.
    virtual void SetUnitCredentials(int site, int unit, const std::string& userId, const std::string& password) = 0;
    virtual void SetUnitReady(int site, int unit) = 0;
};
