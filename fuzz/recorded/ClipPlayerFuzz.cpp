// Clip-file playback over an arbitrary file; an odd-sized file plays in reverse.
#include <cstddef>
#include <cstdint>

#include "fuzz/recorded/PlayerFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string path = FuzzFile(data, size, "clip.602");
    if (path.empty()) return 0;
    // One owner for all inputs: its screen's picture is large to make.
    static CFuzzOwner s_owner;
    CFuzzOwner& owner = s_owner;
    owner.Reset(size & 1);
    MultiReader reader(path, &owner, false, 0, static_cast<int64_t>(size));
    reader.SetPacingTimerEnabled(false);
    if (reader.StartClipFilePlayback(-1)) PlayToEnd(reader, owner);
    return 0;
}
