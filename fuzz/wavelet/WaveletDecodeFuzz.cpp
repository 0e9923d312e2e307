// DecodeField alone on arbitrary bytes, as fast as it runs: the first byte
// picks the options as in the comparison target (bits 0-2 model, 3 standard,
// 4 output mode, 5-6 vector level, 7 a valid delimiter and header in front).
// The comparison with the reference pipeline is fuzz_wavelet_compare's work.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/WaveletCodec.h"
#include "video/WaveletDiagnostics.h"
#include "video/WaveletSynthesis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CWaveletCodec* s_codec = [] {
        WaveletSetDiagnostics(false);
        return new CWaveletCodec;
    }();
    static std::vector<uint32_t> s_out(WAVELET_OUTPUT_VALUES);
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t opt = data[0];
    const int models[8] = {1600, 1610, 900, 910, 920, 0, 1234, -1};
    std::vector<uint8_t> field;
    if (opt & 0x80) {
        static const uint8_t head[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40};
        field.assign(head, head + sizeof(head));
    }
    field.insert(field.end(), data + 1, data + size);
    WaveletForceSimdLevel(std::min<int>((opt >> 5) & 3, WaveletSimdSupported()));
    const int status = s_codec->DecodeField(field.empty() ? nullptr : field.data(), static_cast<int>(field.size()),
                                            s_out.data(), (opt >> 3) & 1, models[opt & 7], (opt >> 4) & 1);
    WaveletForceSimdLevel(-1);
    if (status != WAVELET_OK && status != WAVELET_NO_OUTPUT_WINDOW && status != WAVELET_BAD_HEADER &&
        (status < WAVELET_BLOCK_ERROR_FIRST || status > WAVELET_BLOCK_ERROR_LAST))
        std::abort();
    return 0;
}
