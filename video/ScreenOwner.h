#pragma once
// What the video screen reads of the main dialog. These are called while the
// screen lock is held, from any drawing thread, and no other lock may be
// taken under it: implementations read single values (atomics) only.
#include <cstdint>

#include "platform/ViewFacts.h"

// One unit of the live site as the live cell map needs it.
struct LiveUnitView {
    bool bLive = false;      // the unit is connected live
    uint16_t wViewMask = 0;  // channels to show
    int nModelCode = 0;      // 900, 910 and 920 have 9 channels, every other 16
};

// The window, view mode, play state, connected flag, playback view mask and
// model code are the shared IViewFacts.
class CScreenOwner : public virtual IViewFacts {
public:
    virtual ~CScreenOwner() = default;

    virtual int GetDateType() const = 0;         // "Date Type": 1 m/d/y, 2 d/m/y, else y/m/d
    virtual int GetChannelCapacity() const = 0;  // 9 or 16

    virtual int GetFocusUnit() const = 0;     // m_nFocusUnit
    virtual int GetFocusChannel() const = 0;  // m_nFocusChannel
    virtual void SetFocus(int nUnit, int nChannel) = 0;
    virtual void SetSelectedUnit(int nUnit) = 0;        // m_nSelectedUnit
    virtual void SetSelectedChannel(int nChannel) = 0;  // m_nSelectedChannel

    // Units of the live site m_nLiveSite, in order (at most 8 are mapped).
    // Read by the cell-map operations, which run on the user-interface thread
    // (the thread that changes the connection tree).
    virtual int GetLiveUnitCount() const = 0;
    virtual LiveUnitView GetLiveUnit(int nUnit) const = 0;
};
