#pragma once
// The listed events, newest first, each with an id of its own that stays the
// same while rows come and go (a command chosen on a row acts on that event
// even when newer ones arrived meanwhile). Keeps the list control's rows
// and tooltips in step. At most a cap of events: the oldest go first, so a
// flood of records cannot grow the list without bound.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "addressbook/UnitInfo.h"
#include "dvr/EventListView.h"
#include "dvr/EventRouter.h"

struct EventEntry {
    uint64_t nId = 0;
    EventListing listing;
};

class CEventList {
public:
    static constexpr size_t kDefaultCap = 1000;

    explicit CEventList(size_t nCap = kDefaultCap);
    // The control the rows are shown in (none: the model alone).
    void SetView(IEventListView* pView);
    IEventListView* View() const { return m_pView; }

    // Puts the event on top; when the list is full the oldest tenth goes
    // first (one tooltip rebuild per batch, not per event). Returns its id.
    uint64_t Add(const EventListing& listing);
    bool Remove(uint64_t nId);
    void RemoveAll();
    // Drops rows whose unit or event text is empty; true when one went.
    bool Prune();

    size_t Count() const { return m_Entries.size(); }
    size_t Cap() const { return m_nCap; }
    int RowOf(uint64_t nId) const;  // -1 when gone
    uint64_t IdAt(int nRow) const;  // 0 when there is no such row
    const EventEntry* Find(uint64_t nId) const;
    const std::deque<EventEntry>& Entries() const { return m_Entries; }
    std::vector<EventRec> Records() const;

    // The tooltip of a row as the Remove command sets it again.
    static std::string TooltipOf(const EventEntry& e);
    // Every tooltip again from the rows, under row numbers from the bottom.
    void ResetTooltips();

private:
    void DropOldest(size_t n);
    static bool IsEmptyRow(const EventEntry& e) { return e.listing.strUnit.empty() || e.listing.strEvent.empty(); }

    size_t m_nCap;
    uint64_t m_nNextId = 1;
    std::deque<EventEntry> m_Entries;
    size_t m_nEmptyRows = 0;  // rows Prune would take: most of the time none
    IEventListView* m_pView = nullptr;
};

// The saved list: header, rule, then per event its line and a rule; every
// line ends with CR LF.
constexpr const char* kEventListHeader = "   IP Address      Date       Time     Desc            Ch    ";
std::string FormatEventListFile(const std::vector<EventRec>& events, const std::vector<UnitInfo>& units);
// "<folder>/<index, two digits at least>-<14 time digits>.txt"
std::string EventListFileName(const std::string& strFolder, int nUniqueIden, const std::string& strTime);
