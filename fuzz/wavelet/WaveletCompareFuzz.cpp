// DecodeField on arbitrary bytes, both standards, every model and mode. The
// first byte picks the options (bits 0-2 model, 3 standard, 4 output mode,
// 5-6 vector level); with its top bit set a valid delimiter and field header
// are put in front, so the fuzzer spends its time on blocks. A field that
// decodes must give exactly the picture of the plain reference pipeline
// (slow: fuzz_wavelet_decode covers the decoder alone at full speed).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletDiagnostics.h"
#include "video/WaveletReferenceDecode.h"
#include "video/WaveletSynthesis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CWaveletCodec* s_codec = [] {
        WaveletSetDiagnostics(false);
        return new CWaveletCodec;
    }();
    static std::vector<uint32_t> s_out(WAVELET_OUTPUT_VALUES);
    // Whole-buffer checks through memcpy and memcmp: element loops would be
    // traced compare by compare and slow every run down.
    static const std::vector<uint32_t> s_untouched(WAVELET_OUTPUT_VALUES, 0xA5A5A5A5u);
    const size_t outBytes = s_out.size() * sizeof(uint32_t);
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t opt = data[0];
    const int models[8] = {1600, 1610, 900, 910, 920, 0, 1234, -1};
    const int model = models[opt & 7];
    const int bPal = (opt >> 3) & 1;
    const int mode = (opt >> 4) & 1;
    std::vector<uint8_t> field;
    if (opt & 0x80) {
        static const uint8_t head[20] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40};
        field.assign(head, head + sizeof(head));
    }
    field.insert(field.end(), data + 1, data + size);
    // The entry reads exactly nBytes; give it no slack to hide an overread.
    std::vector<uint8_t> exact(field.begin(), field.end());
    const uint8_t* p = exact.empty() ? nullptr : exact.data();
    const int n = static_cast<int>(exact.size());
    const int level = std::min<int>((opt >> 5) & 3, WaveletSimdSupported());
    WaveletForceSimdLevel(level);
    std::memcpy(s_out.data(), s_untouched.data(), outBytes);
    const int status = s_codec->DecodeField(p, n, s_out.data(), bPal, model, mode);
    WaveletForceSimdLevel(-1);
    // The fast coder loops must agree with the plain reference reader.
    static WaveletFieldBands s_fast, s_ref;
    s_fast.Layout(bPal != 0);
    s_ref.Layout(bPal != 0);
    const int a = WaveletDecodeBands(p, n, s_fast), b = WaveletDecodeBandsReference(p, n, s_ref);
    // Everything they leave, after a failure too.
    if (a != b || s_fast.nBytesConsumed != s_ref.nBytesConsumed || s_fast.nFailedBlock != s_ref.nFailedBlock ||
        s_fast.nParity != s_ref.nParity)
        __builtin_trap();
    // The bands themselves: storage past an NTSC field's bands keeps whatever
    // earlier fields left there, which need not agree.
    for (int k = 0; k < WAVELET_BAND_COUNT; ++k) {
        const BandInfo &x = s_fast.bands[k], &y = s_ref.bands[k];
        if (x.nQuantiser != y.nQuantiser ||
            std::memcmp(x.pCoef, y.pCoef, sizeof(int16_t) * static_cast<size_t>(x.nWidth) * x.nHeight) != 0)
            __builtin_trap();
    }
    if (a != 1) {
        if (status == 1 || std::memcmp(s_out.data(), s_untouched.data(), outBytes) != 0) __builtin_trap();
        return 0;
    }
    static std::vector<uint32_t> s_expect;
    const bool hasWindow = wavelet_reference::Output(wavelet_reference::Packed(s_ref), bPal != 0, model, mode, s_expect);
    if (!hasWindow) s_expect.clear();
    const size_t n1 = s_expect.size() * sizeof(uint32_t);
    if (status != (hasWindow ? 1 : 2) || (n1 && std::memcmp(s_out.data(), s_expect.data(), n1) != 0) ||
        std::memcmp(s_out.data() + s_expect.size(), s_untouched.data(), outBytes - n1) != 0)
        __builtin_trap();
    return 0;
}
