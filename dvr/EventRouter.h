#pragma once
// What the main window does with one received event, decided without any
// window: which address-book unit sent it, which unit of the connection tree
// watches it, what is listed, and the steps (popup, restore, site connect,
// channel alone ...) the window then carries out in order. Runs on the
// user-interface thread; keeps only the last popup of the event-watch path.
#include <functional>
#include <string>
#include <vector>

#include "addressbook/ConnSite.h"
#include "addressbook/UnitInfo.h"
#include "dvr/EventText.h"
#include "dvr/PendingEvent.h"

enum class EventActionKind {
    Restore,         // from the tray, or from minimised: shown and in front
    Popup,           // post WM_EVENT_POPUP with nKind
    Preset,          // screen cell count 16 without a new layout
    Alone,           // channel nChannel of unit slot nUnit alone
    BringToFront,    // top-most for a moment, foreground, then not top-most
    LeaveView,       // close the live or remote playback view that is open
    RefreshLiveTree,
    ConnectSite,     // the site nSite live (its watched units)
    IfConnected,     // the steps after this one only when a stream is open now
    WalkSiteItems,   // the Live tree's site items; nSite becomes the live site item
};

struct EventAction {
    EventActionKind kind;
    int nSite = -1;
    int nUnit = -1;
    int nChannel = -1;
    int nKind = 0;                 // Popup: 1 motion, 0 alarm
    bool bSingleChannel = false;   // Alone: the event-watch path's switch (with redraw)
    bool operator==(const EventAction&) const = default;
};

// The window as the decision tables read it.
struct EventWindowState {
    bool bMinimized = false;  // minimised or hidden
    bool bInTray = false;     // hidden in the tray
    bool bInFront = false;    // the keyboard foreground is the main window's
};

// The main window's facts the router asks for.
struct EventRouteFacts {
    EventWindowState window;
    int nDateType = 0;
    // Event-watch path: the unit's channel (parameter) is shown alone now.
    std::function<bool(const UnitInfo&, int nParameter)> isShownAlone;
};

// One listed event.
struct EventListing {
    EventRec rec;
    std::string strUnit;     // UNIT: the unit's description
    std::string strEvent;    // EVENT
    std::string strDate;     // DATE, by the date type
    std::string strTooltip;  // "unit - yyyy/mm/dd-hh:mm:ss event"
};

struct EventRouting {
    bool bListed = false;
    std::string strDropped;  // why not, for the trace
    EventListing listing;
    std::string strPopupText;  // set with a motion or alarm event
    int nUnitSlot = -1;        // u
    int nSite = -1;            // s (the unit is not live)
    std::vector<EventAction> actions;
};

class CEventRouter {
public:
    // The unit's channel count when the tree does not know its model.
    static constexpr int kDefaultChannels = 16;

    EventRouting Route(const PendingEvent& ev, const std::vector<UnitInfo>& units,
                       const std::vector<ConnSite>& sites, const EventRouteFacts& facts);

    int LastPopupIden() const { return m_nLastPopupIden; }
    int LastPopupChannel() const { return m_nLastPopupChannel; }

private:
    void ClientTable(EventRouting& r, const EventRouteFacts& facts, bool bLive, bool bOption, int nParameter,
                     int nKind) const;
    void WatchTable(EventRouting& r, const EventRouteFacts& facts, bool bLive, bool bOption, int nParameter) const;

    int m_nLastPopupIden = 0;
    int m_nLastPopupChannel = -1;
};

// The popup text: date - "Ch" + the event text's last two characters - unit.
std::string MakeEventPopupText(const std::string& strDate, const std::string& strEvent, const std::string& strUnit);
