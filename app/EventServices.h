#pragma once
// The event side as the main dialog's shut-down and the accounts need it:
// client-opened event channels, their receive threads, the event-watch server
// and the alert popup. Filled by the event link (app/ui/EventWatchLink.h).
class IEventServices {
public:
    virtual ~IEventServices() = default;
    // Closes every event channel's socket (wakes its receive thread).
    virtual void CloseAllWatchSockets() = 0;
    // Stops and joins every event receive thread (the thread stop routine).
    virtual void ExitEventThreads() = 0;
    // Deletes the event-watch server, which ends and joins its connection threads.
    virtual void DeleteWatchServer() = 0;
    virtual void DeletePopup() = 0;
    // After a log-in: channels of the units marked for watching.
    virtual void StartupAutoConnect() = 0;
    // The channels of the watched units only (no live reconnect).
    virtual void RewatchUnits() = 0;
    // The address book was loaded or changed: which unit may report to the watch port.
    virtual void AddressBookChanged() = 0;
};
