#pragma once
// The 16 stream slots (one stream client per live unit, remote playback in
// slot 0) as the main dialog's shut-down and the log-out need them: filled by
// the live slots (dvr/LiveSlots.h).
class IStreamSlots {
public:
    virtual ~IStreamSlots() = default;
    // First pass: stop every stream client and close its request, connection
    // and session, in that order. Their threads may still be ending.
    virtual void StopAllStreamClients() = 0;
    // Second pass: delete every stream client (each waits for its thread) and
    // empty the slots.
    virtual void DeleteAllStreamClients() = 0;
    // Ends whatever stream is open: clients stopped, render thread stopped,
    // clients deleted, view mode none. Nothing when no stream is open.
    virtual void CloseAllLiveStreams() = 0;
    // The streaming part of the Stop command: ends a remote playback or
    // search session; live view is left alone.
    virtual void StopView() = 0;
    // Every live stream asks again for the channels the screen shows (after a
    // split or a full-screen change). Nothing while no live stream is open.
    virtual void ResetChannelRequests() {}
};
