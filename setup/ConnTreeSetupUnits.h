#pragma once
// The connection tree as the remote setup sees it: each request takes the
// unit's host, port and credentials from here, so new credentials written
// back here reach every later request.
#include <vector>

#include "addressbook/ConnSite.h"
#include "setup/SetupUnit.h"

class CConnTreeSetupUnits : public ISetupUnitTree {
public:
    explicit CConnTreeSetupUnits(std::vector<ConnSite>& tree) : m_Tree(tree) {}

    bool GetUnit(int site, int unit, SetupUnitView& out) const override;
    void SetUnitCredentials(int site, int unit, const std::string& userId, const std::string& password) override;
    void SetUnitReady(int site, int unit) override;

    ConnUnit* Find(int site, int unit) const;

private:
    std::vector<ConnSite>& m_Tree;
};
