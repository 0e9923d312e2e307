/*
 * Turns one received event into a list entry and an ordered series of window steps, without
 * touching a window. Route finds the sending unit in the address book, then the tree unit that
 * watches it, and decodes the field; an event rejected on the way returns early with strDropped
 * set and nothing listed. Motion and alarm events go on to ClientTable or WatchTable, by the path
 * they came on, which fill in the steps. Sites and units are named by position, so a result holds
 * only while the tree keeps its order. The last popup is the one thing remembered between calls.
 */
#include "dvr/EventRouter.h"

#include "platform/DvrModelState.h"
#include "platform/StringIds.h"
#include "platform/StringTable.h"

namespace {

using K = EventActionKind;

constexpr uint32_t kChTextId = IDS_EVENT_CH;

// Codes whose parameter is a channel index (motion, alarm on, signal loss, signal on). Route
// checks the range for these alone; a new channel code must be added here or its parameter goes on
// unchecked.
bool IsChannelEvent(int nCode) {
    return nCode == 7 || nCode == 8 || nCode == 11 || nCode == 14;
}

// The first site, in order, with a live unit (optionally only watched sites).
int FindLiveSite(const std::vector<ConnSite>& sites, bool bWatchedOnly) {
    for (size_t i = 0; i < sites.size(); ++i) {
        if (bWatchedOnly && !sites[i].watchFlag) continue;
        for (const ConnUnit& u : sites[i].units)
            if (u.liveFlag) return static_cast<int>(i);
    }
    return -1;
}

// The first unit of the site named strName with its event channel open.
int FindCandidate(const ConnSite& site, const std::string& strName) {
    for (size_t k = 0; k < site.units.size(); ++k)
        if (site.units[k].name == strName && site.units[k].eventFlag) return static_cast<int>(k);
    return -1;
}

EventAction Act(K kind) {
    return EventAction{kind};
}
EventAction ActSite(K kind, int nSite) {
    EventAction a{kind};
    a.nSite = nSite;
    return a;
}

}  // namespace

std::string MakeEventPopupText(const std::string& strDate, const std::string& strEvent, const std::string& strUnit) {
    std::string ch = CStringTable::Current().LoadString(kChTextId);
    if (ch.empty()) ch = "Ch";
    // The event text ends in the channel number, so "Motion - Ch 5" gives " 5" and the popup says
    // "Ch 5", while "Motion - Ch 12" gives "Ch12". A text shorter than two characters is used
    // whole, as substr would otherwise start out of range.
    std::string tail = strEvent.size() >= 2 ? strEvent.substr(strEvent.size() - 2) : strEvent;
    return strDate + " - " + ch + tail + " - " + strUnit;
}

EventRouting CEventRouter::Route(const PendingEvent& ev, const std::vector<UnitInfo>& units,
                                 const std::vector<ConnSite>& sites, const EventRouteFacts& facts) {
    EventRouting r;
    const bool bClient = ev.source == PendingEvent::ClientChannel;

    // 1. The address-book unit A.
    const UnitInfo* pA = nullptr;
    for (const UnitInfo& u : units) {
        // A client channel names its host and port: units behind one address
        // are told apart by their ports.
        if (bClient ? (u.address == ev.strHost && u.port == ev.nPort) : u.uniqueIden == ev.nUniqueIden) {
            pA = &u;
            break;
        }
    }
    if (!pA) {
        r.strDropped = bClient ? "record find fail: no unit " + ev.strHost + ":" + std::to_string(ev.nPort)
                               : "no unit of index " + std::to_string(ev.nUniqueIden);
        return r;
    }
    const UnitInfo& A = *pA;

    // 2. The watching unit W of the tree.
    const ConnUnit* pW = nullptr;
    int u = -1, nWSite = -1;
    if (bClient) {
        if (ev.nSite < 0 || static_cast<size_t>(ev.nSite) >= sites.size() || ev.nUnit < 0 ||
            static_cast<size_t>(ev.nUnit) >= sites[static_cast<size_t>(ev.nSite)].units.size()) {
            r.strDropped = "site or unit no longer in the tree";
            return r;
        }
        // The same unit can stand in several sites. When the live site has it with an open event
        // channel, that channel brings the event too, and taking it here as well would list it
        // twice.
        const int nLive = FindLiveSite(sites, false);
        if (nLive >= 0 && nLive != ev.nSite && FindCandidate(sites[static_cast<size_t>(nLive)], A.unitDesc) >= 0) {
            r.strDropped = "delivered by the live site's own channel";
            return r;
        }
        pW = &sites[static_cast<size_t>(ev.nSite)].units[static_cast<size_t>(ev.nUnit)];
        // The event carries a position noted when it was received, so the watch may have been
        // turned off since; the flag as it is now decides.
        if (!pW->eventFlag) {
            r.strDropped = "unit not watched";
            return r;
        }
        u = ev.nUnit;
        nWSite = ev.nSite;
    } else {
        // Here the event names no site. A live site that is watched is tried first, so that the
        // unit the user is viewing is chosen over a copy of it elsewhere.
        const int nLive = FindLiveSite(sites, true);
        if (nLive >= 0) {
            int k = FindCandidate(sites[static_cast<size_t>(nLive)], A.unitDesc);
            if (k >= 0) u = k, nWSite = nLive;
        }
        if (u < 0) {
            // There is no break, so the last matching site wins: a unit watched in sites 0 and 2
            // gives nWSite 2.
            for (size_t i = 0; i < sites.size(); ++i) {
                int k = FindCandidate(sites[i], A.unitDesc);
                if (k >= 0) u = k, nWSite = static_cast<int>(i);
            }
        }
        if (u < 0) {
            r.strDropped = "no watched unit named " + A.unitDesc;
            return r;
        }
        pW = &sites[static_cast<size_t>(nWSite)].units[static_cast<size_t>(u)];
    }
    const bool bLive = pW->liveFlag != 0;

    // 3. Decode.
    DecodedEvent d = DecodeEvent(ev.strField);
    const int nCode = d.values.nEventCode;
    const int nParameter = d.values.nParameter;
    // 4. The unit's clock message is never listed.
    if (nCode == EventTextTable::kTimeMessage) {
        r.strDropped = "time message";
        return r;
    }
    // The peer's channel index goes on to pick screen cells and stream slots.
    if (IsChannelEvent(nCode) && (nParameter < 0 || nParameter >= ChannelsForModel(pW->modelCode))) {
        r.strDropped = "channel " + std::to_string(nParameter) + " out of range";
        return r;
    }

    // A client channel was matched by host and port, so the index comes from the address book and
    // not from the event.
    d.rec.uniqueIden = bClient ? A.uniqueIden : ev.nUniqueIden;
    r.bListed = true;
    r.listing.rec = d.rec;
    r.listing.strUnit = A.unitDesc;
    r.listing.strEvent = d.strText;
    r.listing.strDate = FormatEventDate(d.values, facts.nDateType);
    r.listing.strTooltip = A.unitDesc + " - " + FormatEventYearFirst(d.values) + " " + d.strText;
    r.nUnitSlot = u;
    // -1 tells the window that the unit's site is live already and needs no connecting.
    r.nSite = bLive ? -1 : nWSite;

    // Other codes are listed and end here, with no popup text and no steps.
    if (nCode != EventTextTable::kMotion && nCode != EventTextTable::kAlarm) return r;
    r.strPopupText = MakeEventPopupText(r.listing.strDate, d.strText, A.unitDesc);
    const int nKind = nCode == EventTextTable::kMotion ? 1 : 0;
    const bool bOption = A.alarmOption != 0;
    if (bClient) {
        ClientTable(r, facts, bLive, bOption, nParameter, nKind);
        return r;
    }
    // Event-watch path: the popup, unless this very channel is already in view.
    if (bOption) {
        const EventWindowState& w = facts.window;
        const bool bAlone = facts.isShownAlone && facts.isShownAlone(A, nParameter);
        const bool bSame = ev.nUniqueIden == m_nLastPopupIden && d.values.Number() == m_nLastPopupChannel;
        // The popup is left out only when all four hold: the window is not minimised, it is in
        // front, the channel is shown alone, and the last popup was for this same unit and
        // channel. A first event from a channel already in view therefore still pops up.
        if (!(!w.bMinimized && w.bInFront && bAlone && bSame)) {
            EventAction p{K::Popup};
            p.nKind = nKind;
            r.actions.push_back(p);
            m_nLastPopupIden = ev.nUniqueIden;
            m_nLastPopupChannel = d.values.Number();
        }
    }
    // The popup, if any, is already in r.actions, so WatchTable must append to the list and not
    // assign it.
    WatchTable(r, facts, bLive, bOption, nParameter);
    return r;
}

void CEventRouter::ClientTable(EventRouting& r, const EventRouteFacts& facts, bool bLive, bool bOption,
                               int nParameter, int nKind) const {
    const EventWindowState& w = facts.window;
    EventAction popup{K::Popup};
    popup.nKind = nKind;
    EventAction alone{K::Alone};
    alone.nUnit = r.nUnitSlot;
    alone.nChannel = nParameter;
    auto& a = r.actions;
    // A live unit needs no site connect, and its steps do not depend on the alarm option. With the
    // window already in front no step is added, so the view stays as it is.
    if (bLive) {
        if (w.bMinimized)
            a = {Act(K::Restore), popup, Act(K::Preset), alone};
        else if (!w.bInFront)
            a = {Act(K::Preset), alone, Act(K::BringToFront), popup};
        return;
    }
    if (!bOption) return;
    const int s = r.nSite;
    a = {Act(K::LeaveView), Act(K::RefreshLiveTree)};
    if (w.bMinimized) {
        a.push_back(Act(K::Restore));
        // This popup stands before IfConnected, so from the tray it comes even when the connect
        // brings no stream. The ones below need an open stream.
        if (w.bInTray) a.push_back(popup);
    }
    a.push_back(ActSite(K::ConnectSite, s));
    a.push_back(Act(K::IfConnected));
    a.push_back(ActSite(K::WalkSiteItems, s));
    // A window that is restored or in front pops up first and then switches channel. One behind
    // other windows switches first and comes forward with the channel already chosen.
    if (w.bMinimized || w.bInFront) {
        a.push_back(popup);
        a.push_back(alone);
    } else {
        a.push_back(alone);
        a.push_back(Act(K::BringToFront));
        a.push_back(popup);
    }
}

void CEventRouter::WatchTable(EventRouting& r, const EventRouteFacts& facts, bool bLive, bool bOption,
                              int nParameter) const {
    const EventWindowState& w = facts.window;
    EventAction alone{K::Alone};
    alone.nUnit = r.nUnitSlot;
    alone.nChannel = nParameter;
    alone.bSingleChannel = true;
    auto& a = r.actions;
    if (bLive) {
        // Restore also brings the window to the front, which is why BringToFront below is left out
        // for a minimised window.
        if (w.bMinimized) a.push_back(Act(K::Restore));
        a.push_back(Act(K::Preset));
        a.push_back(alone);
        if (!w.bMinimized && !w.bInFront) a.push_back(Act(K::BringToFront));
        return;
    }
    // Without the alarm option an event must not close the current view to connect another site.
    if (!bOption) return;
    const int s = r.nSite;
    a.push_back(Act(K::LeaveView));
    a.push_back(Act(K::RefreshLiveTree));
    if (w.bMinimized) a.push_back(Act(K::Restore));
    a.push_back(ActSite(K::ConnectSite, s));
    // The steps up to here run in any case; choosing the channel and coming to the front wait for
    // an open stream.
    a.push_back(Act(K::IfConnected));
    a.push_back(ActSite(K::WalkSiteItems, s));
    a.push_back(alone);
    if (!w.bMinimized && !w.bInFront) a.push_back(Act(K::BringToFront));
}
