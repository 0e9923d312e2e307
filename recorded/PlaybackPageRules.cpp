/*
 * Turns plain values into the Playback page's choices: which units to list, which picture a
 * channel gets, what its context menu offers and whether a drop counts. The picture number links
 * them, since PlaybackChannelImage folds the view and save bits into it and the menu and drop
 * decisions read them back. Nothing is stored between calls.
 */
#include "recorded/PlaybackPageRules.h"

#include "addressbook/UserRec.h"

std::vector<int> ListPlaybackUnits(const std::vector<UnitInfo>& units, const std::vector<ConnSite>& sites,
                                   const std::function<bool(int nSite)>& siteAllowed) {
    std::vector<int> listed;
    for (size_t i = 0; i < units.size(); ++i) {
        bool held = false;
        for (size_t s = 0; s < sites.size() && !held; ++s) {
            // An empty siteAllowed refuses the site, so without a permission check the list comes
            // back empty.
            if (!siteAllowed || !siteAllowed(static_cast<int>(s))) continue;
            for (const ConnUnit& u : sites[s].units)
                if (u.name == units[i].unitDesc) {
                    held = true;
                    break;
                }
        }
        if (held) listed.push_back(static_cast<int>(i));
    }
    return listed;
}

int PlaybackChannelImage(bool bView, bool bSave) {
    if (bView && bSave) return PB_IMG_CH_BOTH;
    if (bSave) return PB_IMG_CH_SAVED;
    if (bView) return PB_IMG_CH_VIEWED;
    return PB_IMG_CH_NONE;
}

PlaybackMenu PlaybackMenuFor(int nImage, int nClientPermission) {
    PlaybackMenu m;
    const bool canSave = (nClientPermission & CLIENT_PERM_DOWNLOAD) != 0;
    switch (nImage) {
        case PB_IMG_UNIT_CONNECTED:
        case PB_IMG_UNIT_OFF:
            m.bShown = m.bConnect = true;
            m.bConnectIsDisconnect = nImage == PB_IMG_UNIT_CONNECTED;
            break;
        case PB_IMG_CH_SAVED:
        case PB_IMG_CH_VIEWED:
        case PB_IMG_CH_BOTH:
        case PB_IMG_CH_NONE:
            m.bShown = m.bView = m.bSave = true;
            m.bViewChecked = nImage == PB_IMG_CH_VIEWED || nImage == PB_IMG_CH_BOTH;
            m.bSaveChecked = nImage == PB_IMG_CH_SAVED || nImage == PB_IMG_CH_BOTH;
            // With permission 0, picture 4 gives a checked, enabled entry and picture 5 an
            // unchecked, disabled one, so saving can still be ended without the right.
            m.bSaveEnabled = m.bSaveChecked || canSave;
            break;
        default:
            break;
    }
    return m;
}

bool PlaybackDropAllowed(int nImage, bool bJobRunning) {
    if (bJobRunning) return false;
    return nImage == PB_IMG_UNIT_OFF || nImage == PB_IMG_CH_VIEWED || nImage == PB_IMG_CH_BOTH;
}
