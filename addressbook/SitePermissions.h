#pragma once
// The site permission table: 16 site rows by 100 user columns, kept in the
// settings section "User Permission" as one integer value per entry named
// "Site%02d%03d" (site, user). 0 or an absent value refuses the site; the
// writers here store a refusal as an absent value.
#include <string>

#include "addressbook/Limits.h"

class CSettingsStore;

constexpr const char PERMISSION_SECTION[] = "User Permission";

using SitePermissionTable = int[MAX_SITES][MAX_USERS];

std::string SitePermissionValueName(int site, int user);

// Clears the table, then reads rows 0..rows-1 and columns 0..users-1 (both
// clamped to the table); an absent value counts as refused.
void ReadSitePermissions(const CSettingsStore& store, SitePermissionTable& table, int rows, int users);

// Writes rows 0..rows-1, columns 0..users-1, and removes the values of the
// rows after them, so that a site added later starts refused instead of
// inheriting the row of a removed site.
void WriteSitePermissionRows(CSettingsStore& store, const SitePermissionTable& table, int rows, int users);

// A user column removed: in every row the columns after it move down one
// place and column 99 becomes 0; all 1600 entries are stored. userCount is
// the number of users before the removal.
void DeleteUserPermissionColumn(CSettingsStore& store, int user, int userCount);

// A site removed from the address book: the rows after it move up one place
// and the last row is removed, so every later site keeps its users.
void RemoveSitePermissionRow(CSettingsStore& store, int site);

// One entry, stored the way the writers above store it.
void WriteSitePermission(CSettingsStore& store, int site, int user, int value);
