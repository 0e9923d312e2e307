/*
 * Holds the events newest first and repeats each change in the attached view, if there is one. Add
 * puts entries on top and trims the old end; Remove, Prune and RemoveAll take them out, and ids
 * lead back to rows through RowOf. Rows count from the top but tooltips from the bottom, so an
 * insert leaves existing tooltips valid while a removal needs ResetTooltips. m_nEmptyRows must
 * follow every change, as Prune relies on it. The free functions build the text and name of the
 * saved list.
 */
#include "dvr/EventList.h"

#include <algorithm>
#include <cstdio>

// A cap of 0 becomes 1, so there is room for the event being added.
CEventList::CEventList(size_t nCap) : m_nCap(std::max<size_t>(nCap, 1)) {}

void CEventList::SetView(IEventListView* pView) {
    m_pView = pView;
    if (!m_pView) return;
    m_pView->DeleteAllRows();
    // Oldest first, the order in which Add would have inserted them, so the newest ends on top.
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it)
        m_pView->InsertRow(it->listing.strUnit, it->listing.strEvent, it->listing.strDate);
    ResetTooltips();
}

uint64_t CEventList::Add(const EventListing& listing) {
    // With a cap of 1000 and 1000 entries this drops 100 + 1000 - 1000 = 100, leaving 901 after
    // the insert. With a cap of 5 the tenth rounds to 0 and one entry goes.
    if (m_Entries.size() >= m_nCap) DropOldest(std::max<size_t>(m_nCap / 10, 1) + m_Entries.size() - m_nCap);
    EventEntry e{m_nNextId++, listing};
    if (IsEmptyRow(e)) ++m_nEmptyRows;
    m_Entries.push_front(e);
    if (m_pView) {
        m_pView->InsertRow(listing.strUnit, listing.strEvent, listing.strDate);
        // The new row's number from the bottom is the count before it.
        const int nFromBottom = static_cast<int>(m_Entries.size()) - 1;
        m_pView->SetTooltipText(nFromBottom, IEventListView::kUnit, listing.strTooltip);
        m_pView->SetTooltipText(nFromBottom, IEventListView::kEvent, listing.strTooltip);
    }
    return e.nId;
}

void CEventList::DropOldest(size_t n) {
    n = std::min(n, m_Entries.size());
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
        if (IsEmptyRow(m_Entries.back())) --m_nEmptyRows;
        m_Entries.pop_back();
        // After the pop the count equals the removed row's number: of 1000 rows the last is 999.
        if (m_pView) m_pView->DeleteRow(static_cast<int>(m_Entries.size()));
    }
    // Every remaining row moved down by n from the bottom.
    ResetTooltips();
}

bool CEventList::Remove(uint64_t nId) {
    int r = RowOf(nId);
    if (r < 0) return false;
    // Counted down before the erase, while the entry can still be read.
    if (IsEmptyRow(m_Entries[static_cast<size_t>(r)])) --m_nEmptyRows;
    m_Entries.erase(m_Entries.begin() + r);
    if (m_pView) m_pView->DeleteRow(r);
    ResetTooltips();
    return true;
}

void CEventList::RemoveAll() {
    m_Entries.clear();
    m_nEmptyRows = 0;
    if (m_pView) {
        m_pView->DeleteAllRows();
        m_pView->ClearTooltipMap();
    }
}

bool CEventList::Prune() {
    // Every row is looked at; the count tells at once when none would go.
    if (m_nEmptyRows == 0) return false;
    bool bRemoved = false;
    // After an erase the next entry moves into position r, so r advances only past a row that
    // stays.
    for (size_t r = 0; r < m_Entries.size();) {
        // The rows show exactly these texts: no need to read them back.
        if (!IsEmptyRow(m_Entries[r])) {
            ++r;
            continue;
        }
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(r));
        if (m_pView) m_pView->DeleteRow(static_cast<int>(r));
        bRemoved = true;
    }
    // The pass has removed every empty row, so the count starts again from zero.
    m_nEmptyRows = 0;
    if (bRemoved) ResetTooltips();
    return bRemoved;
}

// For ids 9, 7, 4 a search for 7 stops at row 1. A search for 5 stops at the 4, which does not
// match, and gives -1.
int CEventList::RowOf(uint64_t nId) const {
    // Ids grow with each event and rows are newest first: binary search.
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), nId,
                               [](const EventEntry& e, uint64_t id) { return e.nId > id; });
    if (it == m_Entries.end() || it->nId != nId) return -1;
    return static_cast<int>(it - m_Entries.begin());
}

uint64_t CEventList::IdAt(int nRow) const {
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_Entries.size()) return 0;
    return m_Entries[static_cast<size_t>(nRow)].nId;
}

// The pointer leads into the deque and must not be kept across a change of the list.
const EventEntry* CEventList::Find(uint64_t nId) const {
    int r = RowOf(nId);
    return r < 0 ? nullptr : &m_Entries[static_cast<size_t>(r)];
}

std::vector<EventRec> CEventList::Records() const {
    std::vector<EventRec> v;
    v.reserve(m_Entries.size());
    for (const EventEntry& e : m_Entries) v.push_back(e.listing.rec);
    return v;
}

// Composed from the row's parts, not taken from listing.strTooltip, which Add uses; a rebuild
// therefore replaces the text Add had set.
std::string CEventList::TooltipOf(const EventEntry& e) {
    return e.listing.strUnit + " - " + RegroupEventRecTime(e.listing.rec.strTime) + " " + e.listing.strEvent;
}

void CEventList::ResetTooltips() {
    if (!m_pView) return;
    m_pView->ClearTooltipMap();
    const int n = static_cast<int>(m_Entries.size());
    for (int s = 0; s < n; ++s) {
        // s counts from the bottom: with three entries s = 0 takes index 2, the oldest, and s = 2
        // the newest at index 0.
        const std::string t = TooltipOf(m_Entries[static_cast<size_t>(n - 1 - s)]);
        m_pView->SetTooltipText(s, IEventListView::kUnit, t);
        m_pView->SetTooltipText(s, IEventListView::kEvent, t);
    }
}

std::string FormatEventListFile(const std::vector<EventRec>& events, const std::vector<UnitInfo>& units) {
    const std::string rule(62, '-');
    std::string out = std::string(kEventListHeader) + "\r\n" + rule + "\r\n";
    for (const EventRec& e : events) {
        // Stays empty when no unit has the event's uniqueIden; the line is still written and then
        // begins with the blank.
        std::string address;
        for (const UnitInfo& u : units)
            if (u.uniqueIden == e.uniqueIden) {
                address = u.address;
                break;
            }
        out += address + " " + RegroupEventRecTime(e.strTime) + " - " + FormatEventText(e.nEventCode, e.nChannel) +
               " \r\n" + rule + "\r\n";
    }
    return out;
}

std::string EventListFileName(const std::string& strFolder, int nUniqueIden, const std::string& strTime) {
    char num[16];
    // Pads to two digits without cutting: 7 gives "07", 123 stays "123". The buffer holds any
    // 32-bit int with its sign.
    std::snprintf(num, sizeof num, "%02d", nUniqueIden);
    std::string folder = strFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Folder "/data/ev/" with unit 7 gives "/data/ev/07-20240229120000.txt". SaveEventList depends
    // on the ending being four characters long.
    return folder + "/" + num + "-" + strTime + ".txt";
}
