#pragma once
// One unit of the runtime connection tree: what a connection needs and the
// unit's live-view state.
#include <cstdint>
#include <string>

struct ConnUnit {
    std::string name;   // the unit's unitDesc
    std::string host;   // from the site link
    int32_t port = 80;  // from the site link
    int32_t uniqueIden = -1;
    std::string unitId;         // DVR user ID
    std::string unitPassword;   // DVR password: never traced or shown
    int32_t videoStandard = 0;  // 0 NTSC, other PAL
    int32_t modelCode = 0;      // 900, 910 and 920 have 9 channels, the rest 16
    int32_t bookIndex = -1;     // position in the unit list at the last synchronisation
    uint16_t viewMask = 0xFFFF;
    uint16_t saveMask = 0;
    int32_t liveFlag = 0;
    int32_t loggedIn = 0;   // the unit accepted the stored ID and password in this run
    int32_t eventFlag = 0;  // the event channel is open
    int32_t watchOption = 1;
    int32_t connectOption = 1;
    int32_t alarmOption = 1;
    int32_t unitReady = 0;  // set once a model query succeeded; never cleared

    bool operator==(const ConnUnit&) const = default;
};
