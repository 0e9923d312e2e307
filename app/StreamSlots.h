#pragma once
// The 16 stream slots (one stream client per live unit, remote playback in
// slot 0) as the main dialog's shut-down needs them: filled by the DVR side.
class IStreamSlots {
public:
    virtual ~IStreamSlots() = default;
    // First pass: stop every stream client and close its request, connection
    // and session, in that order. Their threads may still be ending.
    virtual void StopAllStreamClients() = 0;
    // Second pass: delete every stream client (each waits for its thread) and
    // empty the slots.
    virtual void DeleteAllStreamClients() = 0;
};
