#pragma once
// The main dialog's event handling without its window: WM_EVENT_RECEIVED
// routed and carried out, the event list and its commands (Playback,
// Remove, Remove All, Save List). Runs on the user-interface thread. What
// needs the window goes through IEventWindow; what belongs to the live road
// (leaving the view, connecting a site, one channel alone, remote playback)
// through IEventLiveRoad.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "dvr/EventList.h"
#include "dvr/EventRouter.h"
#include "dvr/PendingEvent.h"
#include "platform/StringIds.h"

class CAddressBook;

// A remote playback start, as broken-down wall-clock fields.
struct EventPlaybackTime {
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    bool operator==(const EventPlaybackTime&) const = default;
};
// The 14 digits of an EventRec time; false unless every value is possible.
bool ParseEventPlaybackTime(const std::string& strTime, EventPlaybackTime& out);

class IEventLiveRoad {
public:
    virtual ~IEventLiveRoad() = default;
    // Closes the live or remote playback view that is open.
    virtual void LeaveCurrentView() = 0;
    virtual void RefreshLiveTree() = 0;
    // The site live (its units with their event channel open).
    virtual void ConnectSiteLive(int nSite) = 0;
    virtual bool IsConnected() const = 0;
    // The Live tree's site items updated; nSite is the live site item.
    virtual void WalkSiteItems(int nSite) = 0;
    // Cell count 16 without a new layout, so that the switch below runs.
    virtual void PresetDivision() = 0;
    // ViewerChange (bRedraw false) or ShowSingleChannel (bRedraw true).
    virtual void ShowChannelAlone(int nUnitSlot, int nChannel, bool bRedraw) = 0;
    // Remote playback of an event.
    virtual void SetEventPartitionPlayback(bool bOn) = 0;
    virtual void StopCurrentView() = 0;
    virtual bool ConnectPlaybackUnit(int nUnitIndex, const EventPlaybackTime& start) = 0;
    virtual void MarkConnectedUnit(int nUnitIndex) = 0;
};

class IEventWindow {
public:
    virtual ~IEventWindow() = default;
    virtual EventRouteFacts RouteFacts() = 0;
    virtual void Restore() = 0;
    virtual void BringToFront() = 0;
    // WM_EVENT_POPUP with the text of the alert.
    virtual void PostPopup(const std::string& strText, int nKind) = 0;
    virtual bool IsExportRunning() const = 0;
    // An exclamation message of the string table.
    virtual void ShowMessage(uint32_t nId) = 0;
    // 41462 with Yes and No: true for Yes.
    virtual bool AskReplace(const std::string& strPath) = 0;
    // The Save As dialog from the initial name; false on Cancel.
    virtual bool AskSavePath(std::string& strPath) = 0;
    virtual void Pause(int ms) { (void)ms; }
};

class CEventHandler {
public:
    static constexpr uint32_t kUnitRemovedId = IDS_EVENT_UNIT_REMOVED;
    static constexpr uint32_t kReplaceId = IDS_FILE_EXISTS_REPLACE;
    static constexpr uint32_t kCannotSaveId = IDS_EVENT_FILE_FAILED;

    CEventHandler(CAddressBook& book, IEventWindow& window, IEventLiveRoad& road,
                  size_t nCap = CEventList::kDefaultCap);

    CEventList& List() { return m_List; }
    const CEventList& List() const { return m_List; }

    // WM_EVENT_RECEIVED. A record that arrives while one is handled (a modal
    // step inside it runs the message loop) waits and is handled after it,
    // in order, before the outer call returns.
    void OnEventReceived(std::unique_ptr<PendingEvent> ev);
    // The same in two halves, so that a window can work a flood off in
    // slices between its other messages: Enqueue only queues; HandleWaiting
    // handles at least one waiting record and goes on, in order, until none
    // is left or the budget is spent. Nothing while a record is handled (the
    // outer call goes on). True while records are still waiting.
    void Enqueue(std::unique_ptr<PendingEvent> ev);
    bool HandleWaiting(std::chrono::milliseconds budget = std::chrono::milliseconds::max());
    bool IsHandling() const { return m_bHandling; }
    size_t Waiting() const { return m_Waiting.size(); }
    const std::string& PopupText() const { return m_strPopupText; }
    uint64_t Listed() const { return m_nListed; }
    uint64_t Dropped() const { return m_nDropped; }

    // The context menu on a row: remembers the row's event (not its row
    // number) for the commands; false below the last row (no menu).
    bool OnContextMenu(int nRow);
    uint64_t ClickedEvent() const { return m_nClickedEvent; }
    void OnEventListDblClk(int nSelectedRow);
    void OnEventPlayback();
    void OnEventRemove();
    void OnEventRemoveAll();
    // False when nothing was written.
    bool SaveEventList(const std::string& strFolder);

private:
    void Handle(const PendingEvent& ev);
    int FindBookUnit(int32_t uniqueIden) const;

    CAddressBook& m_Book;
    IEventWindow& m_Window;
    IEventLiveRoad& m_Road;
    CEventRouter m_Router;
    CEventList m_List;
    std::deque<std::unique_ptr<PendingEvent>> m_Waiting;
    bool m_bHandling = false;
    std::string m_strPopupText;
    uint64_t m_nClickedEvent = 0;
    uint64_t m_nListed = 0;
    uint64_t m_nDropped = 0;
    std::vector<EventRec> m_SaveEventArray;
    std::vector<UnitInfo> m_SaveUnitArray;
};
