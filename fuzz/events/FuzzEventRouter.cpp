// The event router fed with what a peer controls: the path, the indexes and
// host it reports under, and any 16 bytes as the event field. Every step it
// asks for must name a unit slot and a channel of the unit, and the listed
// events must fit the capped list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dvr/EventHandler.h"
#include "dvr/EventList.h"
#include "dvr/EventRouter.h"

namespace {

struct Book {
    std::vector<UnitInfo> units;
    std::vector<ConnSite> sites;
    Book() {
        for (int i = 0; i < 3; ++i) {
            UnitInfo u;
            u.unitDesc = i == 2 ? "" : "Unit" + std::to_string(i % 2);
            u.address = "10.0.0.5";
            u.port = 8000 + i;
            u.uniqueIden = i;
            u.alarmOption = i != 1;
            units.push_back(u);
        }
        for (int s = 0; s < 2; ++s) {
            ConnSite site;
            site.watchFlag = s;
            for (const UnitInfo& u : units) {
                ConnUnit c;
                c.name = u.unitDesc;
                c.eventFlag = 1;
                c.liveFlag = s == 1 && u.uniqueIden == 0;
                c.modelCode = u.uniqueIden == 1 ? 910 : 1610;
                site.units.push_back(c);
            }
            sites.push_back(site);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Book book;
    static CEventRouter router;
    if (size < 3) return 0;
    PendingEvent ev;
    ev.source = data[0] & 1 ? PendingEvent::WatchPort : PendingEvent::ClientChannel;
    ev.nSite = static_cast<int8_t>(data[1]) % 4;
    ev.nUnit = static_cast<int8_t>(data[2]) % 5;
    ev.nUniqueIden = ev.nUnit;
    ev.strHost = "10.0.0.5";
    ev.nPort = 8000 + (data[1] >> 4) % 4;
    ev.strField.assign(reinterpret_cast<const char*>(data + 3), size - 3 < 16 ? size - 3 : 16);
    EventRouteFacts f;
    f.window = {(data[0] & 2) != 0, (data[0] & 4) != 0, (data[0] & 8) != 0};
    f.nDateType = (data[0] >> 4) % 3;
    f.isShownAlone = [&](const UnitInfo&, int) { return (data[0] & 0x10) != 0; };
    EventRouting r = router.Route(ev, book.units, book.sites, f);
    if (!r.bListed && !r.actions.empty()) std::abort();
    for (const EventAction& a : r.actions) {
        if (a.kind == EventActionKind::Alone) {
            if (a.nUnit < 0 || a.nUnit >= 3 || a.nChannel < 0 || a.nChannel >= 16) std::abort();
            if (book.units[static_cast<size_t>(a.nUnit)].uniqueIden == 1 && ev.source == PendingEvent::ClientChannel &&
                a.nChannel >= 9)
                std::abort();
        }
        if ((a.kind == EventActionKind::ConnectSite || a.kind == EventActionKind::WalkSiteItems) &&
            (a.nSite < 0 || a.nSite >= 2))
            std::abort();
    }
    if (r.bListed) {
        // Kept per run: memory held across runs reads as a leak to the fuzzer.
        CEventList list(4);
        for (int i = 0; i < 6; ++i) list.Add(r.listing);
        list.Prune();
        if (list.Count() > list.Cap()) std::abort();
        EventPlaybackTime t;
        ParseEventPlaybackTime(r.listing.rec.strTime, t);
        FormatEventListFile(list.Records(), book.units);
    }
    return 0;
}
