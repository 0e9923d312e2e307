#pragma once
// A received event record on its way from a receiving thread to the main
// dialog. Receiving threads only check records; everything done with an
// event (list, popup, live connect) happens on the window's thread when it
// handles WM_EVENT_RECEIVED.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Messages.h"

// Private message of the main dialog; lParam is a PendingEvent* that the
// handler takes over (TakePendingEvent) and frees.
constexpr uint32_t WM_EVENT_RECEIVED = WM_USER + 140;
// The names the event code uses for the shared numbers.
constexpr uint32_t WM_WATCH_CLOSED = WM_EVENT_CHANNEL_CLOSED;  // wParam site, lParam unit
constexpr uint32_t WM_EVENT_POPUP = WM_SHOW_EVENT_POPUP;       // wParam 1 motion, 0 alarm

struct PendingEvent {
    enum Source { ClientChannel, WatchPort } source = ClientChannel;
    int nSite = -1;            // client channel
    int nUnit = -1;            // client channel
    std::string strHost;       // client channel: the host the channel was opened to
    int nPort = 0;             // client channel: and its port
    int nUniqueIden = -1;      // watch port: the index the unit reported
    std::string strField;      // the 16 characters of the event field
};

// Both only copy and post; false when there is no main dialog (the record
// is freed then). Callable from any thread, with no lock held.
bool AddEventReceived(int nSite, int nUnit, const std::string& strField, const std::string& strHost, int nPort);
bool AddEventReceived(int nUniqueIden, const std::string& strField, const std::string& strHost);

// For the WM_EVENT_RECEIVED handler: owns the record from here on.
inline std::unique_ptr<PendingEvent> TakePendingEvent(intptr_t lParam) {
    return std::unique_ptr<PendingEvent>(reinterpret_cast<PendingEvent*>(lParam));
}
