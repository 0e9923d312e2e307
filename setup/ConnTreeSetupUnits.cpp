/*
 * Looks units up by site and unit index in the caller's tree, copies one out as a view, and writes
 * credentials or the ready mark back into the same entry. An index outside the tree makes a read
 * return false and a write do nothing.
 */
#include "setup/ConnTreeSetupUnits.h"

ConnUnit* CConnTreeSetupUnits::Find(int site, int unit) const {
    if (site < 0 || static_cast<size_t>(site) >= m_Tree.size()) return nullptr;
    auto& units = m_Tree[static_cast<size_t>(site)].units;
    if (unit < 0 || static_cast<size_t>(unit) >= units.size()) return nullptr;
    // This points into the tree itself, so use it at once: a resized tree can leave it dangling.
    return &units[static_cast<size_t>(unit)];
}

bool CConnTreeSetupUnits::GetUnit(int site, int unit, SetupUnitView& out) const {
    const ConnUnit* u = Find(site, unit);
    if (!u) return false;
    out.name = u->name;
    out.host = u->host;
    out.port = u->port;
    out.userId = u->unitId;
    out.password = u->unitPassword;
    out.modelCode = u->modelCode;
    out.unitReady = u->unitReady;
    return true;
}

void CConnTreeSetupUnits::SetUnitCredentials(int site, int unit, const std::string& userId,
                                             const std::string& password) {
    if (ConnUnit* u = Find(site, unit)) {
        u->unitId = userId;
        u->unitPassword = password;
    }
}

void CConnTreeSetupUnits::SetUnitReady(int site, int unit) {
    if (ConnUnit* u = Find(site, unit)) u->unitReady = 1;
}
