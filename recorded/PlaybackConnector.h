#pragma once
// What the Playback page asks of the remote playback session: connect a unit
// of the address book from a start time, and end the session.
#include "dvr/SearchCommands.h"

class IPlaybackConnector {
public:
    virtual ~IPlaybackConnector() = default;
    // Leaves the current view and plays the unit back from start; true when
    // the stream runs (a failure has shown its own message).
    virtual bool ConnectPlaybackUnit(int nBookIndex, const SearchStartTime& start, bool bEventPartition) = 0;
    // Tells the unit it is left and closes every stream.
    virtual void DisconnectPlayback() = 0;
};
