/*
 * Edits a working copy of the site-by-user permission table and writes it to the settings when
 * asked. LoadTable fills the copy, OnSelect picks the row and decides whether it can be changed,
 * OnUserClicked alters one entry, and SavePermissions stores the copy. Site and user counts are
 * capped at the table's dimensions, so indexes accepted by the range checks fit m_Table.
 */
#include "addressbook/UserPermissionModel.h"

#include <algorithm>

#include "addressbook/AddressBook.h"
#include "addressbook/SitePermissions.h"

CUserPermissionModel::CUserPermissionModel(CAddressBook& book) : m_Book(book) {}

void CUserPermissionModel::LoadTable() {
    ReadSitePermissions(m_Book.Settings(), m_Table, SiteCount(), static_cast<int>(m_Book.m_UserRecArray.size()));
}

int CUserPermissionModel::SiteCount() const {
    return std::min(static_cast<int>(m_Book.m_ConnSiteArray.size()), MAX_SITES);
}

std::string CUserPermissionModel::SiteName(int site) const {
    return site >= 0 && site < SiteCount() ? m_Book.m_ConnSiteArray[static_cast<size_t>(site)].name : std::string();
}

std::vector<std::string> CUserPermissionModel::UnitNames(int site) const {
    std::vector<std::string> names;
    if (site < 0 || site >= SiteCount()) return names;
    for (const ConnUnit& u : m_Book.m_ConnSiteArray[static_cast<size_t>(site)].units) names.push_back(u.name);
    return names;
}

std::vector<std::string> CUserPermissionModel::UserNames() const {
    std::vector<std::string> names;
    for (const UserRec& u : m_Book.m_UserRecArray) names.push_back(u.name);
    // Users past MAX_USERS have no column in m_Table, so they are cut here; the loops over
    // UserNames rely on it to stay inside the row.
    if (names.size() > static_cast<size_t>(MAX_USERS)) names.resize(MAX_USERS);
    return names;
}

void CUserPermissionModel::OnSelect(PermissionNode kind, int site) {
    if (kind == PermissionNode::Root || site < 0 || site >= SiteCount()) {
        m_bEnabled = false;  // the last site's states stay shown
        return;
    }
    m_nCurrentSite = site;
    m_bEnabled = kind == PermissionNode::Site;
}

std::vector<bool> CUserPermissionModel::Checks() const {
    const int site = m_nCurrentSite >= 0 ? m_nCurrentSite : 0;
    std::vector<bool> checks;
    // Just the lowest bit counts as permission: an entry of 3 gives a tick, an entry of 2 does
    // not.
    for (size_t u = 0; u < UserNames().size(); ++u) checks.push_back((m_Table[site][u] & 1) != 0);
    return checks;
}

void CUserPermissionModel::OnUserClicked(int user, bool bChecked) {
    if (!m_bEnabled || m_nCurrentSite < 0 || user < 0 || user >= static_cast<int>(UserNames().size())) return;
    m_Table[m_nCurrentSite][user] = bChecked ? 1 : 0;
}

void CUserPermissionModel::SavePermissions() {
    const int users = static_cast<int>(UserNames().size());
    for (int s = 0; s < SiteCount(); ++s)
        for (int u = 0; u < users; ++u) WriteSitePermission(m_Book.Settings(), s, u, m_Table[s][u]);
    // The book reloads its permissions only once every entry is written.
    m_Book.LoadUserPermissions();
}
