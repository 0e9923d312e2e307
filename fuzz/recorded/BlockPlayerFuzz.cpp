// Block-file playback over an arbitrary file, as type 1610 and as type 1600;
// an odd-sized file plays in reverse.
#include <cstddef>
#include <cstdint>

#include "fuzz/recorded/PlayerFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * BLOCK_SIZE) return 0;
    const std::string path = FuzzFile(data, size, "block.602");
    if (path.empty()) return 0;
    // One owner for all inputs: its screen's picture is large to make.
    static CFuzzOwner s_owner;
    CFuzzOwner& owner = s_owner;
    for (int type : {1610, 1600}) {
        owner.Reset(size & 1);
        MultiReader reader(path, &owner, false, type, static_cast<int64_t>(size));
        reader.SetPacingTimerEnabled(false);
        if (!(type == 1610 ? reader.StartFile1610Playback(-1) : reader.StartFile1600Playback(-1))) continue;
        PlayToEnd(reader, owner);
    }
    return 0;
}
