#include "addressbook/SitePermissions.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/Settings.h"

namespace {
std::optional<int> ReadValue(const CSettingsStore& store, int site, int user) {
    std::string name = SitePermissionValueName(site, user);
    if (!store.HasValue(PERMISSION_SECTION, name)) return std::nullopt;
    return store.GetProfileInt(PERMISSION_SECTION, name, 0);
}

// Refused is kept as an absent value (it means the same to every reader), and
// a value that is already there is not written again: each write rewrites
// the whole settings file.
void WriteValue(CSettingsStore& store, int site, int user, std::optional<int> value) {
    std::string name = SitePermissionValueName(site, user);
    bool present = store.HasValue(PERMISSION_SECTION, name);
    if (!value || *value == 0) {
        if (present) store.DeleteValue(PERMISSION_SECTION, name);
        return;
    }
    if (present && store.GetProfileInt(PERMISSION_SECTION, name, 0) == *value) return;
    store.WriteProfileInt(PERMISSION_SECTION, name, *value);
}
}  // namespace

std::string SitePermissionValueName(int site, int user) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Site%02d%03d", site, user);
    return buf;
}

void ReadSitePermissions(const CSettingsStore& store, SitePermissionTable& table, int rows, int users) {
    for (auto& row : table) std::fill(std::begin(row), std::end(row), 0);
    rows = std::clamp(rows, 0, MAX_SITES);
    users = std::clamp(users, 0, MAX_USERS);
    for (int s = 0; s < rows; ++s)
        for (int u = 0; u < users; ++u) table[s][u] = ReadValue(store, s, u).value_or(0);
}

void WriteSitePermissionRows(CSettingsStore& store, const SitePermissionTable& table, int rows, int users) {
    rows = std::clamp(rows, 0, MAX_SITES);
    users = std::clamp(users, 0, MAX_USERS);
    for (int s = 0; s < rows; ++s)
        for (int u = 0; u < users; ++u) WriteValue(store, s, u, table[s][u]);
    for (int s = rows; s < MAX_SITES; ++s)
        for (int u = 0; u < MAX_USERS; ++u) WriteValue(store, s, u, std::nullopt);
}

void DeleteUserPermissionColumn(CSettingsStore& store, int user, int userCount) {
    if (user < 0 || user >= MAX_USERS) return;
    // Read from the settings rather than the loaded table, which holds only the
    // rows of the sites in the tree; the rest must move with their users too.
    SitePermissionTable table;
    ReadSitePermissions(store, table, MAX_SITES, std::clamp(userCount, 0, MAX_USERS));
    for (auto& row : table) {
        for (int j = user; j < MAX_USERS - 1; ++j) row[j] = row[j + 1];
        row[MAX_USERS - 1] = 0;
    }
    for (int u = 0; u < MAX_USERS; ++u)
        for (int s = 0; s < MAX_SITES; ++s) WriteValue(store, s, u, table[s][u]);
}

void RemoveSitePermissionRow(CSettingsStore& store, int site) {
    if (site < 0 || site >= MAX_SITES) return;
    for (int s = site; s < MAX_SITES - 1; ++s)
        for (int u = 0; u < MAX_USERS; ++u) WriteValue(store, s, u, ReadValue(store, s + 1, u));
    for (int u = 0; u < MAX_USERS; ++u) WriteValue(store, MAX_SITES - 1, u, std::nullopt);
}

void WriteSitePermission(CSettingsStore& store, int site, int user, int value) {
    if (site < 0 || site >= MAX_SITES || user < 0 || user >= MAX_USERS) return;
    WriteValue(store, site, user, value);
}
