// DecodeField on arbitrary bytes, both standards, every model and mode. The
// first byte picks the options; with its top bit set a valid delimiter and
// field header are put in front, so the fuzzer spends its time on blocks.
// A field that decodes must give, at every vector level, exactly the picture
// of the plain reference pipeline.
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
    std::fill(s_out.begin(), s_out.end(), 0xA5A5A5A5u);
    const int status = s_codec->DecodeField(p, n, s_out.data(), bPal, model, mode);
    // The fast coder loops must agree with the plain reference reader.
    static WaveletFieldBands s_fast, s_ref;
    s_fast.Layout(bPal != 0);
    s_ref.Layout(bPal != 0);
    const int a = WaveletDecodeBands(p, n, s_fast), b = WaveletDecodeBandsReference(p, n, s_ref);
    // Everything they leave, after a failure too.
    if (a != b || s_fast.nBytesConsumed != s_ref.nBytesConsumed || s_fast.nFailedBlock != s_ref.nFailedBlock ||
        s_fast.nParity != s_ref.nParity || s_fast.storage != s_ref.storage)
        __builtin_trap();
    for (int i = 0; i < WAVELET_BAND_COUNT; ++i)
        if (s_fast.bands[i].nQuantiser != s_ref.bands[i].nQuantiser) __builtin_trap();
    if (a != 1) {
        if (status == 1 || std::count(s_out.begin(), s_out.end(), 0xA5A5A5A5u) != static_cast<long>(s_out.size()))
            __builtin_trap();
        return 0;
    }
    static std::vector<uint32_t> s_expect;
    const bool hasWindow = wavelet_reference::Output(wavelet_reference::Packed(s_ref), bPal != 0, model, mode, s_expect);
    if (!hasWindow) s_expect.clear();
    for (int level = WaveletSimdSupported(); level >= 0; --level) {
        WaveletForceSimdLevel(level);
        std::fill(s_out.begin(), s_out.end(), 0xA5A5A5A5u);
        const int st = s_codec->DecodeField(p, n, s_out.data(), bPal, model, mode);
        if (st != (hasWindow ? 1 : 2) || !std::equal(s_expect.begin(), s_expect.end(), s_out.begin()) ||
            std::count(s_out.begin() + static_cast<long>(s_expect.size()), s_out.end(), 0xA5A5A5A5u) !=
                static_cast<long>(s_out.size() - s_expect.size()))
            __builtin_trap();
    }
    WaveletForceSimdLevel(-1);
    return 0;
}
