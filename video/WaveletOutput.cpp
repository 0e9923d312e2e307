/*
 * Cuts a window out of the packed picture, chosen by model code and output mode, and writes it as
 * 32-bit values with every word doubled. A caller gets the window from WaveletOutputWindowFor and,
 * if that returns true, hands it to WaveletWriteOutput or, row by row, to WaveletWriteOutputRow;
 * mode 1 then goes through the colour conversion, while mode 0 copies the words.
 * WaveletConvertSamples is a second way in, which converts separate luma and chroma samples
 * without packed words. The SIMD level passed in picks a scalar or vector body, and these must
 * agree pixel for pixel, so a change to a constant or to the rounding belongs in all of them.
 */
#include "video/WaveletOutput.h"

#include <cstddef>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "video/WaveletColour.h"
#include "video/WaveletTables.h"

// Fills w only once both checks have passed, so on false the caller's window is left as it was.
// The wide codes accept both modes, the narrow ones mode 1 alone.
bool WaveletOutputWindowFor(int nModelCode, bool bPal, int nOutputMode, WaveletOutputWindow& w) {
    const int H = bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    const bool wide = nModelCode == 1610 || nModelCode == 910;
    const bool narrow = nModelCode == 1600 || nModelCode == 900;
    if (nOutputMode != 0 && nOutputMode != 1) return false;
    if (!wide && !(narrow && nOutputMode == 1)) return false;
    // Rows 4 to H - 4 inclusive make H - 7 rows. For H = 288 that is rows 4..284, 281 in all; mode
    // 1 starts at 284 and its last row, i = 280, is 284 - 280 = 4.
    w.nRows = H - 7;
    if (nOutputMode == 1) {
        w.nFirstRow = H - 4;  // bottom row first
        w.nRowStep = -1;
    } else {
        w.nFirstRow = 4;
        w.nRowStep = 1;
    }
    if (narrow) {
        // Words 10..349, which stay inside a row of 360 and give 680 pixels.
        w.nFirstWord = 10;
        w.nWords = 340;
    } else {
        // The PAL window ends at word 10 + 352 - 1 = 361, so its last two words are words 0 and 1
        // of the next packed row. The other height uses words 2..353 and stays within its row.
        w.nFirstWord = bPal ? 10 : 2;
        w.nWords = 352;
    }
    return true;
}

namespace {

void ConvertScalar(const uint32_t* src, int n, uint32_t* dst) {
    const WaveletColourTables& t = YuvRgbTables();
    for (int k = 0; k < n; ++k) {
        const uint32_t v = src[k];
        // The top byte is the odd luma sample, the low byte Cb and bits 16-23 Cr. Bits 8-15, the
        // even luma sample, are not used, which is why one word gives one colour written twice.
        const uint32_t px = ConvertYCbCrPixel(t, v >> 24, v & 0xFF, (v >> 16) & 0xFF);
        dst[2 * k] = px;
        dst[2 * k + 1] = px;
    }
}

// Drops six fraction bits, clamps, then moves the signed range to 0..255: 100 gives 1 + 128 = 129,
// 8192 gives 128 and so clamps to 255, and -8256 gives -129 and so clamps to 0.
inline unsigned SampleByte(int x) {
    return static_cast<unsigned>((x >> 6) < -128 ? 0 : (x >> 6) > 127 ? 255 : (x >> 6) + 128);
}

void ConvertSamplesScalar(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int n, uint32_t* dst) {
    const WaveletColourTables& t = YuvRgbTables();
    for (int k = 0; k < n; ++k) {
        const uint32_t px = ConvertYCbCrPixel(t, SampleByte(pY[k]), SampleByte(pCb[k]), SampleByte(pCr[k]));
        dst[2 * k] = px;
        dst[2 * k + 1] = px;
    }
}

#ifdef __SSE2__
// (d x k + 32768) >> 16 for 16-bit d and k: the high half of the product
// plus one when its low half is 32768 or more.
inline __m128i Term(__m128i d, short k) {
    // k has to fit a signed 16-bit word, because mulhi treats both factors as signed. The logical
    // shift by 15 leaves just the top bit of the low half, which is the rounding carry of 0 or 1.
    const __m128i kk = _mm_set1_epi16(k);
    return _mm_add_epi16(_mm_mulhi_epi16(d, kk), _mm_srli_epi16(_mm_mullo_epi16(d, kk), 15));
}

// The table constants split as K = j x 65536 + k with k in 16 bits:
// (d x K + 32768) >> 16 = j x d + ((d x k + 32768) >> 16). dy is luma - 16,
// dcb and dcr chroma - 128, 8 words; 16 pixels (each twice) into dst.
inline void StorePixelsSse2(__m128i dy, __m128i dcb, __m128i dcr, uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    // Luma 235 gives dy = 219: 219 x 10773 = 2359287 = 35 x 65536 + 65527, so the high half is 35,
    // the carry makes it 36, and l = 219 + 36 = 255.
    const __m128i l = _mm_add_epi16(dy, Term(dy, 10773));                                 // 76309
    // 104597 - 65536 = 39061 would not fit a signed word, so the split uses j = 2 with a negative
    // k: 2 x 65536 - 26475. The blue factor also uses j = 2, and crGreen uses j = -1.
    const __m128i crRed = _mm_add_epi16(_mm_add_epi16(dcr, dcr), Term(dcr, -26475));      // 104597
    const __m128i cbBlue = _mm_add_epi16(_mm_add_epi16(dcb, dcb), Term(dcb, 1129));       // 132201
    const __m128i crGreen = _mm_sub_epi16(Term(dcr, 12257), dcr);                         // -53279
    const __m128i cbGreen = Term(dcb, -25674);                                            // -25674
    // The sums can leave 0..255 on either side but stay far inside 16 bits; packus does the final
    // clamp. The eight results land in the low half of each register, with zeros above.
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(l, crRed), zero);
    const __m128i g = _mm_packus_epi16(_mm_add_epi16(l, _mm_add_epi16(cbGreen, crGreen)), zero);
    const __m128i bl = _mm_packus_epi16(_mm_add_epi16(l, cbBlue), zero);
    // Interleaving b with g, then r with zero, then the two as 16-bit units, puts the bytes in
    // memory as b, g, r, 0, which reads as 0x00RRGGBB on this little-endian target.
    const __m128i bg = _mm_unpacklo_epi8(bl, g);
    const __m128i r0 = _mm_unpacklo_epi8(r, zero);
    const __m128i p0 = _mm_unpacklo_epi16(bg, r0), p1 = _mm_unpackhi_epi16(bg, r0);
    __m128i* o = reinterpret_cast<__m128i*>(dst);
    // Unpacking a register with itself doubles each pixel: p0 holds pixels 0-3, so the first store
    // writes 0, 0, 1, 1 and the second 2, 2, 3, 3.
    _mm_storeu_si128(o, _mm_unpacklo_epi32(p0, p0));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(p0, p0));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi32(p1, p1));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi32(p1, p1));
}

void ConvertSse2(const uint32_t* src, int n, uint32_t* dst) {
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i c16 = _mm_set1_epi16(16), c128 = _mm_set1_epi16(128);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k + 4));
        // The shift leaves only the odd luma byte. All values here are 0..255, so the signed
        // saturation of packs never takes effect.
        const __m128i y = _mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24));
        const __m128i cb = _mm_packs_epi32(_mm_and_si128(a, byteMask), _mm_and_si128(b, byteMask));
        const __m128i cr = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), byteMask),
                                           _mm_and_si128(_mm_srli_epi32(b, 16), byteMask));
        StorePixelsSse2(_mm_sub_epi16(y, c16), _mm_sub_epi16(cb, c128), _mm_sub_epi16(cr, c128), dst + 2 * k);
    }
    // The last 0 to 7 words go through the tables, so unlike ConvertSamplesSse2 this accepts an n
    // below 8.
    ConvertScalar(src + k, n - k, dst + 2 * k);
}

// A sample's byte less 128: clamp(x >> 6, -128, 127).
inline __m128i SampleSse2(const int16_t* p) {
    // The shift must be arithmetic to keep the sign. The result stays centred on zero, which is
    // the form StorePixelsSse2 wants for chroma, so no 128 is added and taken off again.
    const __m128i t = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 6);
    return _mm_max_epi16(_mm_min_epi16(t, _mm_set1_epi16(127)), _mm_set1_epi16(-128));
}

// n >= 8; the last vector overlaps the one before (the same pixels again).
void ConvertSamplesSse2(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int n, uint32_t* dst) {
    // Luma needs its byte less 16, and the sample is already the byte less 128, so 128 - 16 = 112
    // is added.
    const __m128i c112 = _mm_set1_epi16(112);
    auto eight = [&](int k) {
        StorePixelsSse2(_mm_add_epi16(SampleSse2(pY + k), c112), SampleSse2(pCb + k), SampleSse2(pCr + k),
                        dst + 2 * k);
    };
    int k = 0;
    for (; k + 8 <= n; k += 8) eight(k);
    // With n = 21 the loop covers 0..15 and this call starts at 13, redoing 13..15. The samples
    // are read again after their pixels were stored, so dst must not overlap the inputs; with n
    // below 8 the start would be negative.
    if (k < n) eight(n - 8);
}

#if defined(__x86_64__) || defined(__i386__)
// Defined only inside the __SSE2__ branch, so ConvertAvx2 can rely on ConvertSse2. The public
// functions test it before they name a 256-bit or 512-bit body.
#define WAVELET_OUTPUT_AVX2 1
// Term with one rounding multiply: (d x h x 2 + 32768) >> 16. For every d the
// conversion meets (luma -16..239, chroma -128..127) it equals Term(d, k) with
// the even constant 2h next to k, as the colour test checks for every byte.
__attribute__((target("avx2"))) inline __m256i Term256(__m256i d, short h) {
    return _mm256_mulhrs_epi16(d, _mm256_set1_epi16(h));
}

// As StorePixelsSse2, 16 words (32 pixels) at a time.
__attribute__((target("avx2"))) inline void StorePixelsAvx2(__m256i dy, __m256i dcb, __m256i dcr, uint32_t* dst) {
    const __m256i zero = _mm256_setzero_si256();
    // Each h is about half the k named at the line's end, since the multiply doubles it. An odd k
    // is missed by one, as 2 x 5386 = 10772 against 10773; for dy = 219 both still round to 36. A
    // new constant needs that equality checked over the whole input range.
    const __m256i l = _mm256_add_epi16(dy, Term256(dy, 5386));                                  // 10773
    const __m256i crRed = _mm256_add_epi16(_mm256_add_epi16(dcr, dcr), Term256(dcr, -13238));   // -26475
    const __m256i cbBlue = _mm256_add_epi16(_mm256_add_epi16(dcb, dcb), Term256(dcb, 564));     // 1129
    const __m256i crGreen = _mm256_sub_epi16(Term256(dcr, 6129), dcr);                          // 12257
    const __m256i cbGreen = Term256(dcb, -12837);                                               // -25674
    const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(l, crRed), zero);
    const __m256i g = _mm256_packus_epi16(_mm256_add_epi16(l, _mm256_add_epi16(cbGreen, crGreen)), zero);
    const __m256i bl = _mm256_packus_epi16(_mm256_add_epi16(l, cbBlue), zero);
    // Per half: words 0-7 and 8-15.
    const __m256i bg = _mm256_unpacklo_epi8(bl, g);
    const __m256i r0 = _mm256_unpacklo_epi8(r, zero);
    // p0 holds words 0-3 and 8-11, p1 words 4-7 and 12-15: each pixel twice.
    const __m256i p0 = _mm256_unpacklo_epi16(bg, r0), p1 = _mm256_unpackhi_epi16(bg, r0);
    // Unpacking works within 128-bit halves, so p0 and p1 each hold two separate groups of four
    // pixels. These indices double the lower or the upper group, and the stores alternate p0 and
    // p1 to bring words 0-15 out in order.
    const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    __m256i* o = reinterpret_cast<__m256i*>(dst);
    _mm256_storeu_si256(o, _mm256_permutevar8x32_epi32(p0, first));
    _mm256_storeu_si256(o + 1, _mm256_permutevar8x32_epi32(p1, first));
    _mm256_storeu_si256(o + 2, _mm256_permutevar8x32_epi32(p0, second));
    _mm256_storeu_si256(o + 3, _mm256_permutevar8x32_epi32(p1, second));
}

// As ConvertSse2, 16 words at a time.
__attribute__((target("avx2"))) void ConvertAvx2(const uint32_t* src, int n, uint32_t* dst) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i c16 = _mm256_set1_epi16(16), c128 = _mm256_set1_epi16(128);
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k + 8));
        // packs works per 128-bit half: put the words back in order.
        auto pack = [&](__m256i x, __m256i y) __attribute__((target("avx2"))) {
            // packs leaves the 64-bit quarters as x low, y low, x high, y high; 0xD8 selects
            // quarters 0, 2, 1, 3, which puts all of x before all of y.
            return _mm256_permute4x64_epi64(_mm256_packs_epi32(x, y), 0xD8);
        };
        const __m256i y = pack(_mm256_srli_epi32(a, 24), _mm256_srli_epi32(b, 24));
        const __m256i cb = pack(_mm256_and_si256(a, byteMask), _mm256_and_si256(b, byteMask));
        const __m256i cr = pack(_mm256_and_si256(_mm256_srli_epi32(a, 16), byteMask),
                                _mm256_and_si256(_mm256_srli_epi32(b, 16), byteMask));
        StorePixelsAvx2(_mm256_sub_epi16(y, c16), _mm256_sub_epi16(cb, c128), _mm256_sub_epi16(cr, c128),
                        dst + 2 * k);
    }
    // Up to 15 words remain. For n = 30, 16 are converted here, 8 by the SSE2 loop and 6 by the
    // scalar one.
    ConvertSse2(src + k, n - k, dst + 2 * k);
}

__attribute__((target("avx2"))) inline __m256i SampleAvx2(const int16_t* p) {
    const __m256i t = _mm256_srai_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), 6);
    return _mm256_max_epi16(_mm256_min_epi16(t, _mm256_set1_epi16(127)), _mm256_set1_epi16(-128));
}

// n >= 16, as ConvertSamplesSse2. It calls nothing: plain SSE code called
// from here stalls the processor.
__attribute__((target("avx2"))) void ConvertSamplesAvx2(const int16_t* pY, const int16_t* pCb, const int16_t* pCr,
                                                        int n, uint32_t* dst) {
    const __m256i c112 = _mm256_set1_epi16(112);
    // A lambda is a function of its own, so it carries the target attribute as well as the
    // function around it.
    auto sixteen = [&](int k) __attribute__((target("avx2"))) {
        StorePixelsAvx2(_mm256_add_epi16(SampleAvx2(pY + k), c112), SampleAvx2(pCb + k), SampleAvx2(pCr + k),
                        dst + 2 * k);
    };
    int k = 0;
    for (; k + 16 <= n; k += 16) sixteen(k);
    if (k < n) sixteen(n - 16);
}

// As StorePixelsAvx2, 32 words (64 pixels) at a time.
alignas(64) constexpr int32_t kDoubled[4][16] = {
    {0, 0, 1, 1, 2, 2, 3, 3, 16, 16, 17, 17, 18, 18, 19, 19},
    {4, 4, 5, 5, 6, 6, 7, 7, 20, 20, 21, 21, 22, 22, 23, 23},
    {8, 8, 9, 9, 10, 10, 11, 11, 24, 24, 25, 25, 26, 26, 27, 27},
    {12, 12, 13, 13, 14, 14, 15, 15, 28, 28, 29, 29, 30, 30, 31, 31}};

// Enables these instructions for single functions, so the rest of the file still runs on
// processors without them. Such a function may be called only after the level has been checked.
#define WAVELET_AVX512 __attribute__((target("avx512f,avx512bw")))
WAVELET_AVX512 inline __m512i Term512(__m512i d, short h) {
    return _mm512_mulhrs_epi16(d, _mm512_set1_epi16(h));
}

// The red, green and blue sums of 32 pixels, before the saturating packs.
struct Rgb512 {
    __m512i r, g, b;
};
// Stops before packing because its two callers pack differently: StorePixelsAvx512 packs each
// colour with zeros, StorePixelsVbmi packs red and green together. The constants are those of
// StorePixelsAvx2 and must stay equal to them.
WAVELET_AVX512 inline Rgb512 ColourSums512(__m512i dy, __m512i dcb, __m512i dcr) {
    const __m512i l = _mm512_add_epi16(dy, Term512(dy, 5386));
    const __m512i crRed = _mm512_add_epi16(_mm512_add_epi16(dcr, dcr), Term512(dcr, -13238));
    const __m512i cbBlue = _mm512_add_epi16(_mm512_add_epi16(dcb, dcb), Term512(dcb, 564));
    const __m512i crGreen = _mm512_sub_epi16(Term512(dcr, 6129), dcr);
    const __m512i cbGreen = Term512(dcb, -12837);
    return {_mm512_add_epi16(l, crRed), _mm512_add_epi16(l, _mm512_add_epi16(cbGreen, crGreen)),
            _mm512_add_epi16(l, cbBlue)};
}

WAVELET_AVX512 inline void StorePixelsAvx512(__m512i dy, __m512i dcb, __m512i dcr, uint32_t* dst) {
    const __m512i zero = _mm512_setzero_si512();
    const Rgb512 c = ColourSums512(dy, dcb, dcr);
    const __m512i r = _mm512_packus_epi16(c.r, zero);
    const __m512i g = _mm512_packus_epi16(c.g, zero);
    const __m512i bl = _mm512_packus_epi16(c.b, zero);
    // Per 128-bit lane j: words 8j..8j+7; p0 holds 8j..8j+3, p1 8j+4..8j+7.
    const __m512i bg = _mm512_unpacklo_epi8(bl, g);
    const __m512i r0 = _mm512_unpacklo_epi8(r, zero);
    const __m512i p0 = _mm512_unpacklo_epi16(bg, r0), p1 = _mm512_unpackhi_epi16(bg, r0);
    // Indices 0-15 pick from p0 and 16-31 from p1. Row s = 1 takes 4-7 and 20-23, lane 1 of each,
    // which are words 8-11 and 12-15. The aligned load relies on the table's 64-byte alignment,
    // which each 64-byte row shares.
    for (int s = 0; s < 4; ++s)
        _mm512_storeu_si512(dst + 16 * s, _mm512_permutex2var_epi32(p0, _mm512_load_si512(kDoubled[s]), p1));
}

WAVELET_AVX512 inline __m512i SampleAvx512(const int16_t* p) {
    const __m512i t = _mm512_srai_epi16(_mm512_loadu_si512(p), 6);
    return _mm512_max_epi16(_mm512_min_epi16(t, _mm512_set1_epi16(127)), _mm512_set1_epi16(-128));
}

// n >= 32, as ConvertSamplesAvx2.
WAVELET_AVX512 void ConvertSamplesAvx512(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int n,
                                         uint32_t* dst) {
    const __m512i c112 = _mm512_set1_epi16(112);
    auto block = [&](int k) WAVELET_AVX512 {
        StorePixelsAvx512(_mm512_add_epi16(SampleAvx512(pY + k), c112), SampleAvx512(pCb + k), SampleAvx512(pCr + k),
                          dst + 2 * k);
    };
    int k = 0;
    for (; k + 32 <= n; k += 32) block(k);
    if (k < n) block(n - 32);
}

// Byte gathers for StorePixelsVbmi: output vector s holds words 8s..8s+7 of
// lane s, each pixel (b, g, r, 0) twice; rg holds r in bytes 0-7 and g in
// bytes 8-15 of each lane, b0 holds b in bytes 0-7 and zeros above.
struct DoubledBytes {
    // Indices 0-63 select from rg and 64-127 from b0. For s = 1, d = 3, i is 16 + 1 = 17: blue
    // comes from 64 + 17 = 81, green from 25, red from 17, and the zero byte from 64 + 16 + 8 =
    // 88. That is pixel 19, the second copy of word 9.
    alignas(64) uint8_t idx[4][64];
    constexpr DoubledBytes() : idx{} {
        for (int s = 0; s < 4; ++s)
            for (int d = 0; d < 16; ++d) {
                const int i = 16 * s + d / 2;
                idx[s][4 * d] = static_cast<uint8_t>(64 + i);
                idx[s][4 * d + 1] = static_cast<uint8_t>(i + 8);
                idx[s][4 * d + 2] = static_cast<uint8_t>(i);
                idx[s][4 * d + 3] = static_cast<uint8_t>(64 + 16 * s + 8);
            }
    }
};
constexpr DoubledBytes kDoubledBytes;

#define WAVELET_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// As StorePixelsAvx512 with the same saturating packs, but 2 packs and 4 byte
// gathers in place of 11 shuffles.
// nPixels < 64 stores only the first nPixels.
WAVELET_AVX512_VBMI inline void StorePixelsVbmi(__m512i dy, __m512i dcb, __m512i dcr, uint32_t* dst,
                                                int nPixels = 64) {
    const Rgb512 c = ColourSums512(dy, dcb, dcr);
    const __m512i rg = _mm512_packus_epi16(c.r, c.g);
    const __m512i b0 = _mm512_packus_epi16(c.b, _mm512_setzero_si512());
    for (int s = 0; s < 4; ++s) {
        const __m512i v = _mm512_permutex2var_epi8(rg, _mm512_load_si512(kDoubledBytes.idx[s]), b0);
        // Pixels still to store from this vector on. With nPixels = 10 the first vector gets mask
        // 0x3FF and the others have left below 0 and write nothing, so memory past the last pixel
        // stays untouched.
        const int left = nPixels - 16 * s;
        if (left >= 16)
            _mm512_storeu_si512(dst + 16 * s, v);
        else if (left > 0)
            _mm512_mask_storeu_epi32(dst + 16 * s, static_cast<__mmask16>((1u << left) - 1), v);
    }
}

WAVELET_AVX512_VBMI inline __m512i SampleMasked(const int16_t* p, __mmask32 m) {
    // Lanes outside m are not read from memory and become 0. They still run through the
    // conversion, but the masked store drops their pixels.
    const __m512i t = _mm512_srai_epi16(_mm512_maskz_loadu_epi16(m, p), 6);
    return _mm512_max_epi16(_mm512_min_epi16(t, _mm512_set1_epi16(127)), _mm512_set1_epi16(-128));
}

// Any n >= 0, as ConvertSamplesAvx512. Rows shorter than a vector (the few
// words a window reads from the next row) go through masked loads and stores.
WAVELET_AVX512_VBMI void ConvertSamplesVbmi(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int n,
                                            uint32_t* dst) {
    const __m512i c112 = _mm512_set1_epi16(112);
    if (n < 32) {
        if (n <= 0) return;
        // n is 1..31 here. For n = 5 the mask is 0x1F: five samples are read from each plane and 2
        // x 5 = 10 pixels stored.
        const __mmask32 m = static_cast<__mmask32>((1ull << n) - 1);
        StorePixelsVbmi(_mm512_add_epi16(SampleMasked(pY, m), c112), SampleMasked(pCb, m), SampleMasked(pCr, m), dst,
                        2 * n);
        return;
    }
    auto block = [&](int k) WAVELET_AVX512_VBMI {
        StorePixelsVbmi(_mm512_add_epi16(SampleAvx512(pY + k), c112), SampleAvx512(pCb + k), SampleAvx512(pCr + k),
                        dst + 2 * k);
    };
    int k = 0;
    for (; k + 32 <= n; k += 32) block(k);
    if (k < n) block(n - 32);
}

bool HasVbmi() {
    // The processor is asked once, on the first call, and the answer kept. WaveletConvertSamples
    // needs it besides the level before it may enter the VBMI body.
    static const bool s_bVbmi = __builtin_cpu_supports("avx512vbmi");
    return s_bVbmi;
}
#endif

void DoubleSse2(const uint32_t* src, int n, uint32_t* dst) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * k + 4), _mm_unpackhi_epi32(v, v));
    }
    // Doubles the last 0 to 3 words one at a time, so any n is accepted.
    for (; k < n; ++k) dst[2 * k] = dst[2 * k + 1] = src[k];
}
#endif

}  // namespace

// The levels are compared by order, widest first, so a level above AVX2 also takes the AVX2 body.
// The level is not checked against the processor here; passing one it supports is up to the
// caller. Each body deals with a short n itself.
void WaveletConvertWords(const uint32_t* pWords, int n, uint32_t* pOut, WaveletSimdLevel level) {
#ifdef WAVELET_OUTPUT_AVX2
    if (level >= WAVELET_SIMD_AVX2) return ConvertAvx2(pWords, n, pOut);
#endif
#ifdef __SSE2__
    if (level >= WAVELET_SIMD_SSE2) return ConvertSse2(pWords, n, pOut);
#endif
    (void)level;
    ConvertScalar(pWords, n, pOut);
}

void WaveletConvertSamples(const int16_t* pYOdd, const int16_t* pCb, const int16_t* pCr, int n, uint32_t* pOut,
                           WaveletSimdLevel level, bool bAllowVbmi) {
#ifdef WAVELET_OUTPUT_AVX2
    // Comes first because this body takes any n; the ones below need at least one full vector.
    if (level >= WAVELET_SIMD_AVX512 && bAllowVbmi && HasVbmi())
        return ConvertSamplesVbmi(pYOdd, pCb, pCr, n, pOut);
    // Too short a row drops to a narrower body. Without VBMI, n = 20 goes to AVX2 as blocks at 0
    // and 4, and n = 5 ends in the scalar loop. Without the size test the closing block would
    // start at 20 - 32 = -12, before the samples.
    if (level >= WAVELET_SIMD_AVX512 && n >= 32) return ConvertSamplesAvx512(pYOdd, pCb, pCr, n, pOut);
    if (level >= WAVELET_SIMD_AVX2 && n >= 16) return ConvertSamplesAvx2(pYOdd, pCb, pCr, n, pOut);
#endif
#ifdef __SSE2__
    if (level >= WAVELET_SIMD_SSE2 && n >= 8) return ConvertSamplesSse2(pYOdd, pCb, pCr, n, pOut);
#endif
    (void)level;
    (void)bAllowVbmi;
    ConvertSamplesScalar(pYOdd, pCb, pCr, n, pOut);
}

void WaveletDoubleWords(const uint32_t* pWords, int n, uint32_t* pOut, WaveletSimdLevel level) {
#ifdef __SSE2__
    if (level >= WAVELET_SIMD_SSE2) return DoubleSse2(pWords, n, pOut);
#endif
    (void)level;
    for (int k = 0; k < n; ++k) pOut[2 * k] = pOut[2 * k + 1] = pWords[k];
}

// Depends on i alone and not on rows written earlier, so rows may be written in any order. Every
// mode other than 1 is treated as mode 0; WaveletOutputWindowFor is what turns other modes away.
void WaveletWriteOutputRow(const uint32_t* pPacked, const WaveletOutputWindow& w, int nOutputMode, int i,
                           uint32_t* pOut, WaveletSimdLevel level) {
    constexpr int rowWords = WAVELET_FIELD_WIDTH / 2;
    // For the wide PAL window in mode 1, i = 0 starts at 284 x 360 + 10 = 102250. The cast comes
    // before the multiplication, so the offset is computed in pointer width.
    const uint32_t* src = pPacked + static_cast<ptrdiff_t>(w.nFirstRow + i * w.nRowStep) * rowWords + w.nFirstWord;
    // Output rows follow each other without a gap, 2 x nWords values apart, and always run
    // forwards even when the source rows run upwards.
    uint32_t* dst = pOut + static_cast<ptrdiff_t>(i) * w.nWords * 2;
    if (nOutputMode == 1) {
        WaveletConvertWords(src, w.nWords, dst, level);
        return;
    }
#ifdef __SSE2__
    if (level >= WAVELET_SIMD_SSE2) {
        DoubleSse2(src, w.nWords, dst);
        return;
    }
#endif
    for (int k = 0; k < w.nWords; ++k) dst[2 * k] = dst[2 * k + 1] = src[k];
}

int WaveletOutputLastPackedRow(const WaveletOutputWindow& w, int i) {
    constexpr int rowWords = WAVELET_FIELD_WIDTH / 2;
    // The - 1 makes this the last word read, not the one after it. Wide PAL gives 361 / 360 = 1,
    // so output row 0 in mode 1 needs packed row 285 as well as 284; the narrow window gives 349 /
    // 360 = 0.
    return w.nFirstRow + i * w.nRowStep + (w.nFirstWord + w.nWords - 1) / rowWords;
}

// pOut needs room for nRows x nWords x 2 values, which is 281 x 704 = 197824 for the wide PAL
// window. A default window has nRows = 0 and writes nothing.
void WaveletWriteOutput(const uint32_t* pPacked, const WaveletOutputWindow& w, int nOutputMode, uint32_t* pOut,
                        WaveletSimdLevel level) {
    for (int i = 0; i < w.nRows; ++i) WaveletWriteOutputRow(pPacked, w, nOutputMode, i, pOut, level);
}
