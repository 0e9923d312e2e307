/*
 * Takes received events through routing, the list and the resulting window and live-road actions,
 * and carries out the list's commands. Records queue in m_Waiting and HandleWaiting works them off
 * one at a time; m_bHandling turns a nested call into a plain enqueue. Handle lets the router
 * decide and then performs its actions in the order given. The commands act on m_nClickedEvent,
 * which a context menu or double click must set first. Since it is an id and not a row, it stays
 * right while the list moves.
 */
#include "dvr/EventHandler.h"

#include "addressbook/AddressBook.h"
#include "platform/DataFiles.h"
#include "platform/Trace.h"

namespace {

// Expects digits only and pos + len within the string; the caller checks both. For "2024" v runs
// 2, 20, 202, 2024.
int Digits(const std::string& s, size_t pos, size_t len) {
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

// Out is written only on success, so a failed call leaves the caller's value as it was.
bool ParseEventPlaybackTime(const std::string& s, EventPlaybackTime& out) {
    if (s.size() != 14) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    EventPlaybackTime t;
    t.nYear = Digits(s, 0, 4);
    t.nMonth = Digits(s, 4, 2);
    t.nDay = Digits(s, 6, 2);
    t.nHour = Digits(s, 8, 2);
    t.nMinute = Digits(s, 10, 2);
    t.nSecond = Digits(s, 12, 2);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.nYear < 1970 || t.nMonth < 1 || t.nMonth > 12 || t.nDay < 1) return false;
    // February gains a day in leap years: 20240229 passes with 29 days, 20230229 fails because 29
    // > 28. 2000 is a leap year, 2100 is not.
    const int nDays = kDays[t.nMonth - 1] + (t.nMonth == 2 && IsLeap(t.nYear) ? 1 : 0);
    if (t.nDay > nDays || t.nHour > 23 || t.nMinute > 59 || t.nSecond > 59) return false;
    out = t;
    return true;
}

CEventHandler::CEventHandler(CAddressBook& book, IEventWindow& window, IEventLiveRoad& road, size_t nCap)
    : m_Book(book), m_Window(window), m_Road(road), m_List(nCap) {}

void CEventHandler::OnEventReceived(std::unique_ptr<PendingEvent> ev) {
    Enqueue(std::move(ev));
    HandleWaiting();
}

void CEventHandler::Enqueue(std::unique_ptr<PendingEvent> ev) {
    if (ev) m_Waiting.push_back(std::move(ev));
}

bool CEventHandler::HandleWaiting(std::chrono::milliseconds budget) {
    // Reached when a step inside Handle runs the message loop and another record arrives.
    if (m_bHandling) return !m_Waiting.empty();  // the outer call takes them in turn
    m_bHandling = true;
    const auto start = std::chrono::steady_clock::now();
    while (!m_Waiting.empty()) {
        // Taken off the queue before handling, because a nested Enqueue can change the deque while
        // Handle still uses the record.
        std::unique_ptr<PendingEvent> next = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        Handle(*next);
        // Tested after a record, so even a zero budget makes progress. The maximum means no limit
        // and is left out of the comparison, where converting it to the clock's finer unit could
        // overflow.
        if (budget != std::chrono::milliseconds::max() && std::chrono::steady_clock::now() - start >= budget) break;
    }
    m_bHandling = false;
    return !m_Waiting.empty();
}

void CEventHandler::Handle(const PendingEvent& ev) {
    EventRouting r = m_Router.Route(ev, m_Book.m_UnitRecArray, m_Book.m_ConnSiteArray, m_Window.RouteFacts());
    if (!r.bListed) {
        // Never a message box: the peer decides what is in the record.
        ++m_nDropped;
        TRACE("event dropped (%s): %s\n", r.strDropped.c_str(), ev.strField.c_str());
        return;
    }
    ++m_nListed;
    m_List.Add(r.listing);
    // Kept when the event brings no text, so a Popup action then shows the last text that was set.
    if (!r.strPopupText.empty()) m_strPopupText = r.strPopupText;
    // The order is the router's and matters: an IfConnected placed after ConnectSite tests the
    // result of that connect.
    for (const EventAction& a : r.actions) {
        switch (a.kind) {
        case EventActionKind::Restore:
            m_Window.Restore();
            break;
        case EventActionKind::Popup:
            m_Window.PostPopup(m_strPopupText, a.nKind);
            break;
        case EventActionKind::Preset:
            m_Road.PresetDivision();
            break;
        case EventActionKind::Alone:
            m_Road.ShowChannelAlone(a.nUnit, a.nChannel, a.bSingleChannel);
            break;
        case EventActionKind::BringToFront:
            m_Window.BringToFront();
            break;
        case EventActionKind::LeaveView:
            m_Road.LeaveCurrentView();
            break;
        case EventActionKind::RefreshLiveTree:
            m_Road.RefreshLiveTree();
            break;
        case EventActionKind::ConnectSite:
            m_Road.ConnectSiteLive(a.nSite);
            break;
        case EventActionKind::IfConnected:
            // Ends the whole handling: the remaining actions and the Prune below are skipped,
            // while the event stays listed.
            if (!m_Road.IsConnected()) return;
            break;
        case EventActionKind::WalkSiteItems:
            m_Road.WalkSiteItems(a.nSite);
            break;
        }
    }
    // Last, so a row with an empty unit or event text goes only after its actions have run.
    m_List.Prune();
}

bool CEventHandler::OnContextMenu(int nRow) {
    m_nClickedEvent = m_List.IdAt(nRow);
    // IdAt gives 0 for a missing row, and ids start at 1, so 0 never names an event.
    return m_nClickedEvent != 0;
}

void CEventHandler::OnEventListDblClk(int nSelectedRow) {
    // No selection: the event remembered earlier stays as it is.
    if (nSelectedRow < 0) return;
    m_nClickedEvent = m_List.IdAt(nSelectedRow);
    OnEventPlayback();
}

// The result is an index into the address book's unit array, valid only until that array changes;
// the first match wins.
int CEventHandler::FindBookUnit(int32_t uniqueIden) const {
    const auto& units = m_Book.m_UnitRecArray;
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].uniqueIden == uniqueIden) return static_cast<int>(i);
    return -1;
}

void CEventHandler::OnEventPlayback() {
    if (m_Window.IsExportRunning()) return;
    const EventEntry* e = m_List.Find(m_nClickedEvent);
    if (!e) return;  // removed meanwhile
    // A copy, because e points into the list and the message or view calls below may let the list
    // change.
    const EventRec rec = e->listing.rec;
    const int nUnit = FindBookUnit(rec.uniqueIden);
    if (nUnit < 0) {
        m_Window.ShowMessage(kUnitRemovedId);
        // Removed by id, so the right event goes even if rows moved while the message was up.
        m_List.Remove(m_nClickedEvent);
        return;
    }
    EventPlaybackTime start;
    if (!ParseEventPlaybackTime(rec.strTime, start)) {
        // A time no recording can have: nothing is connected.
        m_Window.ShowMessage(kUnitRemovedId);
        return;
    }
    // On for motion and alarm events, off for every other code, so a setting from an earlier
    // playback does not linger. It is set before the old view stops and the new one connects.
    m_Road.SetEventPartitionPlayback(rec.nEventCode == EventTextTable::kMotion ||
                                     rec.nEventCode == EventTextTable::kAlarm);
    m_Road.StopCurrentView();
    m_Window.Pause(10);
    // The unit is marked only once its connection has succeeded.
    if (m_Road.ConnectPlaybackUnit(nUnit, start)) m_Road.MarkConnectedUnit(nUnit);
}

void CEventHandler::OnEventRemove() {
    m_List.Remove(m_nClickedEvent);
}

void CEventHandler::OnEventRemoveAll() {
    m_List.RemoveAll();
}

// Writes a snapshot of events and units taken before any dialog, so records arriving while one is
// open do not change the file.
bool CEventHandler::SaveEventList(const std::string& strFolder) {
    m_SaveEventArray = m_List.Records();
    m_SaveUnitArray = m_Book.m_UnitRecArray;
    if (m_SaveEventArray.empty()) return false;
    // Records come newest first, so the front one gives the file its unit number and time.
    const EventRec& newest = m_SaveEventArray.front();
    std::string path = EventListFileName(strFolder, newest.uniqueIden, newest.strTime);
    if (FileExists(path) && !m_Window.AskReplace(path)) {
        // Cuts the four characters of ".txt" off the suggested name before the dialog gets it.
        std::string chosen = path.substr(0, path.size() - 4);
        if (!m_Window.AskSavePath(chosen)) return false;
        path = chosen;
    }
    const std::string text = FormatEventListFile(m_SaveEventArray, m_SaveUnitArray);
    std::string err;
    if (!WriteFileAtomic(path, text.data(), text.size(), &err)) {
        TRACE("event list not saved to %s: %s\n", path.c_str(), err.c_str());
        m_Window.ShowMessage(kCannotSaveId);
        return false;
    }
    return true;
}
