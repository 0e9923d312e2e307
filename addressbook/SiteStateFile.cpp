/*
 * Flattens the connection tree's channel masks to bytes and puts them back. The bytes hold no
 * names, so masks find their unit by position alone and both functions must walk the tree in the
 * same order.
 */
#include "addressbook/SiteStateFile.h"

#include "platform/ByteIO.h"

std::vector<uint8_t> BuildSiteStateFile(const std::vector<ConnSite>& sites) {
    ByteWriter w;
    w.I32(static_cast<int32_t>(sites.size()));
    for (const ConnSite& s : sites) {
        w.I32(static_cast<int32_t>(s.units.size()));
        for (const ConnUnit& u : s.units) {
            w.U16(u.viewMask);
            w.U16(u.saveMask);
        }
    }
    return std::move(w.Data());
}

bool ApplySiteStateFile(std::span<const uint8_t> bytes, std::vector<ConnSite>& sites, bool keepSaveMasks) {
    ByteReader r(bytes);
    int32_t nSites;
    if (!r.I32(nSites) || nSites < 0 || static_cast<size_t>(nSites) != sites.size()) return false;
    for (ConnSite& site : sites) {
        int32_t nUnits;
        if (!r.I32(nUnits) || nUnits < 0 || static_cast<size_t>(nUnits) != site.units.size()) return false;
        for (ConnUnit& u : site.units) {
            uint16_t view, save;
            // Both masks are read before either is stored, so a file ending between them leaves
            // this unit unchanged.
            if (!r.U16(view) || !r.U16(save)) return false;
            u.viewMask = view;
            u.saveMask = keepSaveMasks ? save : 0;
        }
    }
    return true;
}
