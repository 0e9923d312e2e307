#pragma once
// The Playback page's decisions without a window: which address-book units
// the logged-in user may play back, the context menu of each item picture
// and which dragged items a drop on the screen acts on.
#include <functional>
#include <vector>

#include "addressbook/ConnSite.h"
#include "addressbook/UnitInfo.h"

// The Playback tree's item pictures.
enum PlaybackImage : int {
    PB_IMG_UNIT_CONNECTED = 0,
    PB_IMG_UNIT_OFF = 1,
    PB_IMG_CH_SAVED = 2,
    PB_IMG_CH_VIEWED = 3,
    PB_IMG_CH_BOTH = 4,
    PB_IMG_CH_NONE = 5,
    PB_IMG_ROOT = 6,
};

// Address-book indexes, in book order, of the units that some site the
// user may see holds (by name); each once, however many sites hold it.
std::vector<int> ListPlaybackUnits(const std::vector<UnitInfo>& units, const std::vector<ConnSite>& sites,
                                   const std::function<bool(int nSite)>& siteAllowed);

// A channel item's picture from its view and save bits.
int PlaybackChannelImage(bool bView, bool bSave);

struct PlaybackMenu {
    bool bShown = false;
    bool bConnect = false, bConnectIsDisconnect = false;
    bool bView = false, bSave = false;
    bool bViewChecked = false, bSaveChecked = false, bSaveEnabled = true;
};
// The context menu of an item picture. Saving needs the client right of
// value 8 to be switched on, never to be switched off.
PlaybackMenu PlaybackMenuFor(int nImage, int nClientPermission);

// True when a drop of an item of that picture acts: a unit not connected
// (it connects) or a viewed channel (it moves to the cell).
bool PlaybackDropAllowed(int nImage, bool bJobRunning);
