/*
 * Steps through the address book's units one record at a time and edits a working copy, so no unit
 * in the book changes before Update. Control changes go into m_Record; leaving a record validates
 * it, commits it to the copy and only then moves m_nCurrent, since the commit writes at that
 * index. An index equal to the copy's size means a new record not yet in it. OnInitDialog must run
 * first, because it fills the copy. OnUpdate commits the record on screen, then SaveUnit carries
 * the copy into the sites and the connection tree.
 */
#include "addressbook/UnitDlgModel.h"

#include <algorithm>

#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "platform/StringIds.h"

CUnitDlgModel::CUnitDlgModel(CAddressBook& book, IUnitDlgView& view, IEditorPrompts& prompts, int startIndex)
    : m_Book(book), m_View(view), m_Prompts(prompts), m_nCurrent(std::max(0, startIndex)) {}

void CUnitDlgModel::OnInitDialog() {
    const int n = static_cast<int>(m_Book.m_UnitRecArray.size());
    // A start index past the end opens a new record: 9 with 3 units becomes 3.
    m_nCurrent = std::min(m_nCurrent, n);
    m_TampAddressRecArray = m_Book.m_UnitRecArray;
    if (n > 0 && m_nCurrent < n)
        LoadRecord();
    else
        NewRecord();
    m_View.ShowRecordNumber(m_nCurrent + 1);
    m_View.ShowTotal(m_nCurrent == n ? n + 1 : n);
    m_View.EnablePrev(m_nCurrent != 0);
    m_View.EnableNextNew(m_nCurrent != n);
    // Filling the controls may have reported changes, so the flag is cleared last; otherwise an
    // untouched dialog would count as modified.
    m_nModified = 0;
}

void CUnitDlgModel::Changed(bool bEnableNextNew) {
    m_nModified = 1;
    if (bEnableNextNew) m_View.EnableNextNew(true);
}

void CUnitDlgModel::OnTextChanged(UnitField field, const std::string& text) {
    UnitInfo& r = m_Record;
    switch (field) {
    case UnitField::Desc: r.unitDesc = text; break;
    case UnitField::Address: r.address = text; break;
    case UnitField::UnitId: r.unitId = text; break;
    case UnitField::Password: r.unitPassword = text; break;
    case UnitField::Phone: r.phone = text; break;
    case UnitField::Street: r.street = text; break;
    case UnitField::City: r.city = text; break;
    case UnitField::State: r.state = text; break;
    case UnitField::Zip: r.zip = text; break;
    case UnitField::Country: r.country = text; break;
    case UnitField::Notes: r.notes = text; break;
    }
    // Emptying a field still marks the record modified but does not enable Next/New.
    Changed(!text.empty());
}

void CUnitDlgModel::OnPortChanged(int port) {
    m_Record.port = port;
    Changed(true);
}

void CUnitDlgModel::OnOptionClicked(UnitOption option, bool bChecked) {
    int32_t v = bChecked ? 1 : 0;
    switch (option) {
    case UnitOption::Watch: m_Record.watchOption = v; break;
    case UnitOption::Connect: m_Record.connectOption = v; break;
    case UnitOption::Alarm: m_Record.alarmOption = v; break;
    }
    Changed(true);
}

void CUnitDlgModel::LoadRecord() {
    m_nModified = 0;
    if (IsNewOnScreen()) return;
    m_Record = m_TampAddressRecArray[static_cast<size_t>(m_nCurrent)];
    // A copy, because the controls report back into m_Record while the view is still reading what
    // it was given.
    const UnitInfo shown = m_Record;
    m_View.ShowRecord(shown);
}

void CUnitDlgModel::NewRecord() {
    UnitInfo fresh;  // port 80, every option on, no index yet
    m_View.ShowRecord(fresh);
    // Assigned after the view is filled, so it has the last word: no report from the controls and
    // no uniqueIden of the former record stays behind.
    m_Record = fresh;
}

bool CUnitDlgModel::ValidateRecord(bool bBackwards) {
    // Going back from a new record needs no complete input, so the user can abandon it.
    if (bBackwards && IsNewOnScreen()) return true;
    if (m_Record.unitDesc.empty()) {
        m_Prompts.Warn(IDS_INVALID_SITE_DESCRIPTION);
        return false;
    }
    if (m_Record.address.empty()) {
        m_Prompts.Warn(IDS_INVALID_IP_ADDRESS);
        return false;
    }
    return true;
}

bool CUnitDlgModel::CommitRecord() {
    if (!m_nModified) return true;
    for (size_t i = 0; i < m_TampAddressRecArray.size(); ++i) {
        // The record's own entry is skipped, else committing it with an unchanged address would
        // clash with itself. A new record's index is past the list, so it is compared with every
        // entry.
        if (static_cast<int>(i) != m_nCurrent && m_TampAddressRecArray[i].address == m_Record.address) {
            m_Prompts.Warn(IDS_ADDRESS_ALREADY_ADDED, {m_Record.address});
            return false;
        }
    }
    if (!IsNewOnScreen()) {
        UnitInfo& entry = m_TampAddressRecArray[static_cast<size_t>(m_nCurrent)];
        // The entry keeps its index across the edit because site links and tree units refer to it;
        // a unit still at -1 gets one here.
        m_Record.uniqueIden = entry.uniqueIden;
        if (m_Record.uniqueIden == -1) m_Record.uniqueIden = m_Book.NextUniqueIndex();
        entry = m_Record;
        return true;
    }
    // Reached when a new record is left backwards or by Update without both fields: it is dropped
    // and the caller goes on.
    if (m_Record.unitDesc.empty() || m_Record.address.empty()) return true;
    m_Record.uniqueIden = m_Book.NextUniqueIndex();
    m_TampAddressRecArray.push_back(m_Record);
    return true;
}

void CUnitDlgModel::OnFirst() {
    if (m_nCurrent == 0) return;
    if (!ValidateRecord(true) || !CommitRecord()) return;
    m_View.EnablePrev(false);
    m_nCurrent = 0;
    LoadRecord();
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CUnitDlgModel::OnPrev() {
    if (m_nCurrent == 0) return;
    if (!ValidateRecord(true) || !CommitRecord()) return;
    --m_nCurrent;
    if (m_nCurrent == 0) m_View.EnablePrev(false);
    LoadRecord();
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CUnitDlgModel::OnNext() {
    if (!ValidateRecord(false) || !CommitRecord()) return;
    // Counted after the commit, which may have appended: with 3 units and a new one on screen at
    // index 3, the list grows to 4 and the index moves to 4, another new record.
    const int n = static_cast<int>(m_TampAddressRecArray.size());
    if (m_nCurrent < n) ++m_nCurrent;
    if (m_nCurrent == n) {
        NewRecord();
        m_View.EnableNextNew(false);
    } else {
        LoadRecord();
    }
    m_View.EnablePrev(true);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CUnitDlgModel::OnLast() {
    const int n = static_cast<int>(m_TampAddressRecArray.size());
    if (n == 0 || m_nCurrent == n - 1) return;
    if (!ValidateRecord(false) || !CommitRecord()) return;
    // A new record just added makes the list one longer; Last still shows the
    // record that was last before it.
    m_nCurrent = n - 1;
    LoadRecord();
    m_View.EnablePrev(m_nCurrent != 0);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CUnitDlgModel::OnNew() {
    if (!ValidateRecord(false) || !CommitRecord()) return;
    const int n = static_cast<int>(m_TampAddressRecArray.size());
    if (n > 0 && m_nCurrent != n) {
        m_nCurrent = n;
        NewRecord();
    }
    m_View.EnableNextNew(false);
    m_View.EnablePrev(true);
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

void CUnitDlgModel::StepBack() {
    // Index 2 goes to 1, while 1 and 0 go to 0. After a deletion at 0 the next unit has moved into
    // that place and is shown.
    m_nCurrent = m_nCurrent >= 2 ? m_nCurrent - 1 : 0;
    LoadRecord();
    m_View.EnablePrev(m_nCurrent != 0);
}

void CUnitDlgModel::OnDelete() {
    // A record not yet in the list has nothing to erase, so no question is asked.
    if (IsNewOnScreen() || !m_Prompts.AskYesNo(IDS_DELETE_RECORD_QUESTION)) {
        StepBack();
    } else {
        m_TampAddressRecArray.erase(m_TampAddressRecArray.begin() + m_nCurrent);
        m_bListChanged = true;
        if (m_TampAddressRecArray.empty()) {
            m_View.EnablePrev(false);
            m_View.EnableNextNew(false);
            m_nCurrent = 0;
            NewRecord();
        } else {
            StepBack();
        }
    }
    m_View.ShowRecordNumber(m_nCurrent + 1);
}

bool CUnitDlgModel::OnUpdate() {
    // Deletions need their own flag, since the LoadRecord that follows one can leave m_nModified
    // at 0.
    if (m_nModified || m_bListChanged) {
        if (!ValidateRecord(true) || !CommitRecord()) return false;
        SaveUnit();
        m_Book.Hooks().CloseAllWatchSockets();
        m_bChannelsClosed = true;
    }
    m_Book.Hooks().RebuildPlaybackTree();
    m_Book.Hooks().RebuildLiveTree();
    return true;
}

namespace {
bool HasIndex(const std::vector<UnitInfo>& units, int32_t index) {
    return std::any_of(units.begin(), units.end(), [&](const UnitInfo& u) { return u.uniqueIden == index; });
}
}  // namespace

void CUnitDlgModel::SaveUnit() {
    // The tree entry of a site: at its position while the orders agree, else by name.
    auto connSiteOf = [this](size_t s) -> ConnSite* {
        auto& tree = m_Book.m_ConnSiteArray;
        const std::string& name = m_Book.m_SiteRecArray[s].name;
        if (s < tree.size() && tree[s].name == name) return &tree[s];
        for (ConnSite& c : tree)
            if (c.name == name) return &c;
        return nullptr;
    };
    // Links of deleted units go; a site left without links goes with its
    // permission row, so the later sites keep their users.
    for (size_t s = 0; s < m_Book.m_SiteRecArray.size();) {
        SiteInfo& site = m_Book.m_SiteRecArray[s];
        // j stays put after an erase, since the next link has moved into its place.
        for (size_t j = 0; j < site.LinkCount();) {
            int32_t index = j < site.uniqueIden.size() ? site.uniqueIden[j] : -1;
            if (HasIndex(m_TampAddressRecArray, index)) {
                ++j;
                continue;
            }
            site.unitAddresses.erase(site.unitAddresses.begin() + static_cast<long>(j));
            if (j < site.unitPorts.size()) site.unitPorts.erase(site.unitPorts.begin() + static_cast<long>(j));
            if (j < site.uniqueIden.size()) site.uniqueIden.erase(site.uniqueIden.begin() + static_cast<long>(j));
            if (ConnSite* c = connSiteOf(s)) {
                auto it = std::find_if(c->units.begin(), c->units.end(),
                                       [&](const ConnUnit& u) { return u.uniqueIden == index; });
                if (it != c->units.end()) c->units.erase(it);
            }
        }
        if (site.LinkCount() == 0) {
            m_Book.RemoveSite(static_cast<int>(s));
            // The scan starts over after a removal; sites already pruned lose nothing the second
            // time.
            s = 0;
        } else {
            ++s;
        }
    }
    m_Book.m_UnitRecArray = m_TampAddressRecArray;
    for (const UnitInfo& unit : m_TampAddressRecArray) {
        for (SiteInfo& site : m_Book.m_SiteRecArray) {
            for (size_t j = 0; j < site.uniqueIden.size() && j < site.LinkCount(); ++j) {
                // Matching by index instead of address lets an edited address or port follow: if
                // the unit with index 7 goes from port 80 to 8080, the link with index 7 does too.
                if (site.uniqueIden[j] != unit.uniqueIden) continue;
                site.unitAddresses[j] = unit.address;
                if (j < site.unitPorts.size()) site.unitPorts[j] = unit.port;
                break;
            }
        }
        // The connection tree takes the name and options as well, which site links do not hold.
        for (ConnSite& site : m_Book.m_ConnSiteArray) {
            for (ConnUnit& u : site.units) {
                if (u.uniqueIden != unit.uniqueIden) continue;
                u.host = unit.address;
                u.port = unit.port;
                u.name = unit.unitDesc;
                u.watchOption = unit.watchOption;
                u.connectOption = unit.connectOption;
                u.alarmOption = unit.alarmOption;
                break;
            }
        }
    }
}
