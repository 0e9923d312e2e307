/*
 * Edits the sites of an address book on a working copy. The record on screen lives in m_Record and
 * m_Rows; moving to another record validates it, commits it to m_Sites and then loads the next. An
 * index equal to the number of sites stands for a new record not yet in the list. Permissions are
 * held in m_Table, whose rows follow m_Sites. The book and its settings change only in
 * CommitSites, which OnUpdate calls, so OnInitDialog must run first to fill the copies.
 */
#include "addressbook/SiteDlgModel.h"

#include <algorithm>

#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "platform/StringIds.h"

CSiteDlgModel::CSiteDlgModel(CAddressBook& book, ISiteDlgView& view, IEditorPrompts& prompts, int startIndex)
    : m_Book(book), m_View(view), m_Prompts(prompts), m_nCurrent(std::clamp(startIndex, 0, MAX_SITES - 1)) {}

// Keeps the order of the book's unit list, so a row number handed to AddSelectedUnits is also the
// unit's index.
std::vector<SiteUnitRow> CSiteDlgModel::AvailableUnits() const {
    std::vector<SiteUnitRow> rows;
    for (const UnitInfo& u : m_Book.m_UnitRecArray) rows.push_back({u.unitDesc, u.address, u.port});
    return rows;
}

std::vector<std::string> CSiteDlgModel::UserNames() const {
    std::vector<std::string> names;
    for (const UserRec& u : m_Book.m_UserRecArray) names.push_back(u.name);
    return names;
}

void CSiteDlgModel::OnInitDialog() {
    m_nModified = 0;
    const int n = static_cast<int>(m_Book.m_SiteRecArray.size());
    // A start index past the end becomes the new-record position: index 5 with 3 sites turns into
    // 3, shown as record 4 of 4.
    m_nCurrent = std::min(m_nCurrent, n);
    m_View.ShowRecordNumber(m_nCurrent + 1);
    m_View.ShowTotal(m_nCurrent == n ? n + 1 : n);
    m_View.EnablePrev(m_nCurrent != 0);
    m_View.EnableNextNew(m_nCurrent != n);
    m_Sites = m_Book.m_SiteRecArray;
    m_Origin.clear();
    for (int i = 0; i < n; ++i) m_Origin.push_back(i);
    if (n > 0) LoadRecord();
    // The boxes need their size and the table its values before RefreshUserChecks, which goes no
    // further than m_Checks is long.
    m_Checks.assign(m_Book.m_UserRecArray.size(), false);
    ReadSitePermissions(m_Book.Settings(), m_Table, static_cast<int>(m_Book.m_ConnSiteArray.size()),
                        static_cast<int>(m_Book.m_UserRecArray.size()));
    RefreshUserChecks();
}

// The modified flag is cleared only in OnInitDialog, so after one change it stays set while the
// user moves between records.
void CSiteDlgModel::Changed(bool bEnableNextNew) {
    m_nModified = 1;
    if (bEnableNextNew) m_View.EnableNextNew(true);
}

void CSiteDlgModel::OnNameChanged(const std::string& text) {
    m_Record.name = text;
    Changed(!text.empty());
}

void CSiteDlgModel::OnNotesChanged(const std::string& text) {
    m_Record.notes = text;
    Changed(!text.empty());
}

void CSiteDlgModel::ShowLinks() {
    m_View.ShowSelectedUnits(m_Rows);
}

void CSiteDlgModel::RefreshUserChecks() {
    const int row = std::min(m_nCurrent, MAX_SITES - 1);
    // Only the lowest bit counts: a table value of 3 shows a checked box and 2 an unchecked one.
    // Users past the 100th have no column and are left out.
    for (size_t j = 0; j < m_Checks.size() && j < static_cast<size_t>(MAX_USERS); ++j)
        m_Checks[j] = (m_Table[row][j] & 1) != 0;
    m_View.ShowUserChecks(m_Checks);
}

// Copies the boxes into the table without marking m_Changed, so for a site already in the book
// this alone causes no write to the settings.
void CSiteDlgModel::StoreUserChecks() {
    const int row = std::min(m_nCurrent, MAX_SITES - 1);
    for (size_t j = 0; j < m_Checks.size() && j < static_cast<size_t>(MAX_USERS); ++j)
        m_Table[row][j] = m_Checks[j] ? 1 : 0;
}

// Appends to the record's three link lists and to m_Rows together, since they are parallel. The
// index must be valid; the limit and duplicates are checked by AddSelectedUnits, not here.
void CSiteDlgModel::LinkUnit(size_t k) {
    const UnitInfo& u = m_Book.m_UnitRecArray[k];
    m_Record.unitAddresses.push_back(u.address);
    m_Record.unitPorts.push_back(u.port);
    m_Record.uniqueIden.push_back(u.uniqueIden);
    m_Rows.push_back({u.unitDesc, u.address, u.port});
}

void CSiteDlgModel::LoadRecord() {
    m_Rows.clear();
    if (IsNewOnScreen()) {
        ClearRecord();
        return;
    }
    const SiteInfo& entry = m_Sites[static_cast<size_t>(m_nCurrent)];
    m_Record = SiteInfo{entry.name, entry.notes, {}, {}, {}};
    // Links are rebuilt from the units as they are now.
    for (size_t j = 0; j < entry.LinkCount() && j < entry.unitPorts.size(); ++j)
        for (size_t k = 0; k < m_Book.m_UnitRecArray.size(); ++k)
            if (m_Book.m_UnitRecArray[k].address == entry.unitAddresses[j] &&
                m_Book.m_UnitRecArray[k].port == entry.unitPorts[j])
                LinkUnit(k);
    ShowLinks();
    // Fewer rows than stored links means a linked unit is no longer in the book: 3 links with one
    // unit gone give 2 rows and the warning.
    if (m_Rows.size() < entry.LinkCount()) m_Prompts.Warn(IDS_SITE_UNITS_DELETED);
    // The view may report changed edits back into the model during this call, so it gets copies
    // and no references into m_Sites.
    const std::string name = entry.name, notes = entry.notes;
    m_View.ShowNameNotes(name, notes);
}

// Blanks the record and the boxes but leaves m_Table alone; the table takes the cleared boxes only
// through StoreUserChecks.
void CSiteDlgModel::ClearRecord() {
    m_View.ShowNameNotes("", "");
    m_Record = SiteInfo{};
    m_Rows.clear();
    ShowLinks();
    std::fill(m_Checks.begin(), m_Checks.end(), false);
    m_View.ShowUserChecks(m_Checks);
}

void CSiteDlgModel::AddSelectedUnits(const std::vector<int>& rows) {
    if (rows.empty()) return;
    m_nModified = 1;
    m_bDirty = true;
    for (int row : rows) {
        if (row < 0 || static_cast<size_t>(row) >= m_Book.m_UnitRecArray.size()) continue;
        // A full site ends the loop, while a duplicate further down only skips its row. With 7
        // links and 3 new units selected, the first is linked, the second brings the warning and
        // the third isn't looked at.
        if (m_Record.LinkCount() >= static_cast<size_t>(MAX_UNITS_PER_SITE)) {
            m_Prompts.Warn(IDS_SITE_UNITS_LIMIT);
            break;
        }
        const UnitInfo& u = m_Book.m_UnitRecArray[static_cast<size_t>(row)];
        bool linked = false;
        for (size_t j = 0; j < m_Record.LinkCount() && j < m_Record.unitPorts.size(); ++j)
            linked = linked || (m_Record.unitAddresses[j] == u.address && m_Record.unitPorts[j] == u.port);
        if (linked) {
            m_Prompts.Warn(IDS_UNIT_ALREADY_IN_SITE, {u.address});
            continue;
        }
        LinkUnit(static_cast<size_t>(row));
    }
    ShowLinks();
}

void CSiteDlgModel::RemoveSelectedUnits(const std::vector<int>& rows) {
    if (m_Record.name.empty()) {
        m_Prompts.Warn(IDS_ENTER_SITE_NAME_FIRST);
        return;
    }
    std::vector<int> sorted = rows;
    // Rows are erased from the highest down, so an erase doesn't shift the ones still to go.
    // Repeats are removed because a second erase would hit the neighbour that moved up: 3, 1, 3
    // becomes 3, 1.
    std::sort(sorted.rbegin(), sorted.rend());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted) {
        if (row < 0 || static_cast<size_t>(row) >= m_Rows.size()) continue;
        auto at = static_cast<long>(row);
        m_Rows.erase(m_Rows.begin() + at);
        m_Record.unitAddresses.erase(m_Record.unitAddresses.begin() + at);
        m_Record.unitPorts.erase(m_Record.unitPorts.begin() + at);
        m_Record.uniqueIden.erase(m_Record.uniqueIden.begin() + at);
        m_nModified = 1;
        m_bDirty = true;
    }
    ShowLinks();
}

void CSiteDlgModel::OnUserChecked(int user, bool bChecked) {
    if (user < 0 || static_cast<size_t>(user) >= m_Checks.size() || user >= MAX_USERS) return;
    const int row = std::min(m_nCurrent, MAX_SITES - 1);
    m_Checks[static_cast<size_t>(user)] = bChecked;
    m_Table[row][user] = bChecked ? 1 : 0;
    // Marks the entry for CommitSites. m_nModified isn't set here; m_bDirty alone makes OnUpdate
    // write after a mere click.
    m_Changed[row][user] = true;
    m_bDirty = true;
}

// False keeps the caller from moving on. After a Yes the empty site is deleted without a second
// question, and the result is still false because DeleteRecord has already put another record on
// screen.
bool CSiteDlgModel::ValidateRecord() {
    if (IsNewOnScreen()) return true;
    if (m_nModified && m_Rows.empty()) {
        if (m_Prompts.AskYesNo(IDS_SITE_EMPTY_NOT_SAVED)) DeleteRecord(false);
        return false;
    }
    if (m_Record.name.empty()) {
        m_Prompts.Warn(IDS_INVALID_SITE_DESCRIPTION);
        return false;
    }
    return true;
}

// Writes the record to the row m_nCurrent points at, so callers must commit before they change the
// index. A new record joins the list only with a name and at least one unit.
void CSiteDlgModel::CommitRecord() {
    if (!m_nModified) return;
    if (!IsNewOnScreen()) {
        SiteInfo& entry = m_Sites[static_cast<size_t>(m_nCurrent)];
        entry.name = m_Record.name;
        entry.notes = m_Record.notes;
        entry.unitAddresses = m_Record.unitAddresses;
        entry.unitPorts = m_Record.unitPorts;
        entry.uniqueIden = m_Record.uniqueIden;
    } else if (m_Record.LinkCount() > 0 && !m_Record.name.empty()) {
        m_Sites.push_back(m_Record);
        // Keeps m_Origin parallel to m_Sites; -1 makes CommitSites store the site's whole
        // permission row.
        m_Origin.push_back(-1);
    }
    StoreUserChecks();
}

void CSiteDlgModel::OnFirst() {
    if (m_nCurrent == 0) return;
    if (!ValidateRecord()) return;
    // An unnamed new record would add no site, but committing it would still copy its boxes into
    // the table.
    if (!(IsNewOnScreen() && m_Record.name.empty())) CommitRecord();
    m_View.EnablePrev(false);
    m_nCurrent = 0;
    RefreshUserChecks();
    LoadRecord();
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CSiteDlgModel::OnPrev() {
    if (m_nCurrent == 0) return;
    if (!ValidateRecord()) return;
    CommitRecord();
    --m_nCurrent;
    if (m_nCurrent == 0) m_View.EnablePrev(false);
    LoadRecord();
    RefreshUserChecks();
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CSiteDlgModel::OnNext() {
    if (m_nCurrent + 1 > MAX_SITES - 1) {
        m_Prompts.Warn(IDS_SITES_LIMIT);
        return;
    }
    if (!ValidateRecord()) return;
    CommitRecord();
    ++m_nCurrent;
    // The size is read after the commit. From new position 3, a committed record makes 4 sites and
    // the index stays at 4; without one, 4 is pulled back to 3.
    if (m_nCurrent >= static_cast<int>(m_Sites.size())) {
        m_nCurrent = static_cast<int>(m_Sites.size());
        ClearRecord();
        m_View.EnableNextNew(false);
    } else {
        RefreshUserChecks();
        LoadRecord();
    }
    m_View.EnablePrev(true);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CSiteDlgModel::OnLast() {
    const int n = static_cast<int>(m_Sites.size());
    if (n == 0 || m_nCurrent == n - 1) return;
    if (!ValidateRecord()) return;
    CommitRecord();
    m_nCurrent = n - 1;
    RefreshUserChecks();
    LoadRecord();
    m_View.EnablePrev(m_nCurrent != 0);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CSiteDlgModel::OnNew() {
    if (!ValidateRecord()) return;
    CommitRecord();
    // Counted after the commit, so a 16th site just added already brings the limit warning.
    const int n = static_cast<int>(m_Sites.size());
    if (n >= MAX_SITES) {
        m_Prompts.Warn(IDS_SITES_LIMIT);
        return;
    }
    // When the new-record position is already on screen, what was typed stays.
    if (n > 0 && m_nCurrent != n) {
        m_nCurrent = n;
        ClearRecord();
    }
    m_View.EnableNextNew(false);
    m_View.EnablePrev(true);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CSiteDlgModel::OnDelete() {
    DeleteRecord(true);
}

void CSiteDlgModel::StepBack() {
    // Index 3 goes to 2, while 1 and 0 both go to 0.
    m_nCurrent = m_nCurrent >= 2 ? m_nCurrent - 1 : 0;
    LoadRecord();
    // The boxes follow the record now shown, so a later commit stores its own row.
    RefreshUserChecks();
    m_View.EnablePrev(m_nCurrent != 0);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

// On a new record there is nothing to erase, so it only steps back to an existing one.
void CSiteDlgModel::DeleteRecord(bool bConfirm) {
    if (!IsNewOnScreen()) {
        if (bConfirm && !m_Prompts.AskYesNo(IDS_DELETE_RECORD_QUESTION)) return;
        const auto at = static_cast<size_t>(m_nCurrent);
        m_Sites.erase(m_Sites.begin() + static_cast<long>(at));
        m_Origin.erase(m_Origin.begin() + static_cast<long>(at));
        // Every later site keeps its users' permissions.
        for (size_t r = at; r + 1 < static_cast<size_t>(MAX_SITES); ++r) {
            // Deleting site 2 moves row 3 to 2, row 4 to 3 and so on up to row 15. The change
            // marks move along, or a click would be stored for the wrong site.
            std::copy(std::begin(m_Table[r + 1]), std::end(m_Table[r + 1]), std::begin(m_Table[r]));
            std::copy(std::begin(m_Changed[r + 1]), std::end(m_Changed[r + 1]), std::begin(m_Changed[r]));
        }
        // No row follows the last one, so it is cleared and a later site there doesn't start with
        // old values.
        std::fill(std::begin(m_Table[MAX_SITES - 1]), std::end(m_Table[MAX_SITES - 1]), 0);
        std::fill(std::begin(m_Changed[MAX_SITES - 1]), std::end(m_Changed[MAX_SITES - 1]), false);
        m_bDirty = true;
        if (m_Sites.empty()) {
            m_View.EnablePrev(false);
            m_View.EnableNextNew(false);
            m_nCurrent = 0;
            ClearRecord();
            m_View.ShowRecordNumber(m_nCurrent + 1);
            return;
        }
    }
    StepBack();
}

bool CSiteDlgModel::OnUpdate() {
    bool write = false;
    if (m_nModified) {
        if (m_Record.name.empty()) {
            // Yes, here or at the next question, leaves write false: the dialog closes and
            // CommitSites isn't called.
            if (!m_Prompts.AskYesNo(IDS_SITE_NAME_NEEDED_EXIT)) return false;
        } else if (m_Rows.empty()) {
            if (!m_Prompts.AskYesNo(IDS_SITE_UNIT_NEEDED_EXIT)) return false;
        } else {
            for (size_t i = 0; i < m_Sites.size(); ++i) {
                if (static_cast<int>(i) != m_nCurrent && m_Sites[i].name == m_Record.name) {
                    m_Prompts.Warn(IDS_SITE_NAME_EXISTS);
                    return false;
                }
            }
            CommitRecord();
            write = true;
        }
    } else {
        // Without reported edits, a deletion or a permission click still has to be written.
        write = m_bDirty;
    }
    if (write) {
        CommitSites();
        m_Book.Hooks().CloseAllWatchSockets();
        m_bChannelsClosed = true;
    }
    m_Book.Hooks().RebuildLiveTree();
    return true;
}

void CSiteDlgModel::CommitSites() {
    // Sites deleted here leave the book through RemoveSite, which moves the
    // stored permission rows and last-connected indexes of the later sites.
    std::vector<int> gone;
    // A book position missing from m_Origin was deleted here. With 4 sites, 1 and 3 deleted and
    // one added, m_Origin is 0, 2, -1 and gone is 1, 3.
    for (int i = 0; i < static_cast<int>(m_Book.m_SiteRecArray.size()); ++i)
        if (std::find(m_Origin.begin(), m_Origin.end(), i) == m_Origin.end()) gone.push_back(i);
    // Removal runs from the highest position down, so the lower ones stay valid: 3 goes first,
    // then 1.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) m_Book.RemoveSite(*it);
    // Follows the removals, whose positions refer to the old list.
    m_Book.m_SiteRecArray = m_Sites;
    // Only what the administrator set is stored; a new site's row is stored
    // whole, so it never inherits a value left in the settings.
    const int rows = std::min(static_cast<int>(m_Sites.size()), MAX_SITES);
    const int users = std::min(static_cast<int>(m_Book.m_UserRecArray.size()), MAX_USERS);
    for (int r = 0; r < rows; ++r)
        for (int u = 0; u < users; ++u)
            if (m_Origin[static_cast<size_t>(r)] < 0 || m_Changed[r][u])
                WriteSitePermission(m_Book.Settings(), r, u, m_Table[r][u]);
    // Has to come after the entries above are stored, so that the permissions are loaded with them
    // in place.
    m_Book.LoadUserPermissions();
}
