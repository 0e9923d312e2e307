#pragma once
// One site of the runtime connection tree. Its position is the site index used
// by the live view, the screen, the stream clients and the permission table.
#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/ConnUnit.h"

struct ConnSite {
    std::string name;
    int32_t watchFlag = 0;  // 1 while an event channel of one of its units is open
    std::vector<ConnUnit> units;

    bool operator==(const ConnSite&) const = default;
};
