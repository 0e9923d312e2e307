#pragma once
// What the User Permission dialog decides: for the site chosen in the tree
// (a site, or a unit standing for its site, read-only), each user's
// permission over a working copy of the table; OK stores sites x users.
// Tree nodes are told apart by what they are, never by their picture.
#include <string>
#include <vector>

#include "addressbook/Limits.h"

class CAddressBook;

enum class PermissionNode { Root, Site, Unit };

class CUserPermissionModel {
public:
    explicit CUserPermissionModel(CAddressBook& book);

    // The site permission rows as stored (absent: refused).
    void LoadTable();
    int SiteCount() const;
    std::string SiteName(int site) const;
    std::vector<std::string> UnitNames(int site) const;
    std::vector<std::string> UserNames() const;

    // A tree selection: the site whose users are shown; a unit shows its site.
    void OnSelect(PermissionNode kind, int site);
    int CurrentSite() const { return m_nCurrentSite; }
    // Rows can be changed (a site is selected).
    bool RowsEnabled() const { return m_bEnabled; }
    // Check state of each user for the current site (site 0 while none is).
    std::vector<bool> Checks() const;
    void OnUserClicked(int user, bool bChecked);
    // OK: working table [site][user] for every site of the tree and user.
    void SavePermissions();

    int Entry(int site, int user) const { return m_Table[site][user]; }

private:
    CAddressBook& m_Book;
    int m_Table[MAX_SITES][MAX_USERS] = {};
    int m_nCurrentSite = -1;
    bool m_bEnabled = false;
};
