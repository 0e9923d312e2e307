// Arbitrary bytes as a ".601" still: what is accepted fits one picture buffer
// and decodes without reading past the field.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recorded/StillImage.h"
#include "video/WaveletCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StillImage still;
    if (ParseStillImage(data, size, still) != StillLoad::Ok) return 0;
    if (still.field.size() > still.header.BufferBytes() || still.field.size() + 4 != size) __builtin_trap();
    static CWaveletCodec codec;
    static std::vector<uint32_t> picture(WAVELET_OUTPUT_VALUES);
    codec.DecodeField(still.field.data(), int(still.field.size()), picture.data(), still.header.bPal ? 1 : 0,
                      still.header.nModelCode, 1);
    return 0;
}
