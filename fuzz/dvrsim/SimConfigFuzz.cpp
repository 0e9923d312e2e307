// The simulator's config reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/dvrsim/SimConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SimUnitConfig> units;
    std::string err;
    bool ok = ParseSimConfig(std::string_view(reinterpret_cast<const char*>(data), size), units, err);
    // A refusal must come with an error text.
    if (!ok && err.empty()) std::abort();
    // Units are checked after a refusal as well, so any left in the list must already have a valid
    // channel count.
    for (const SimUnitConfig& u : units)
        if (u.ChannelCount() != 9 && u.ChannelCount() != 16) std::abort();
    return 0;
}
