#include "video/WaveletSynthesis.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__SSE2__)
#define WAVELET_HAVE_X86 1
#include <immintrin.h>
#endif

namespace {

// A line's sample 0 sits one 64-byte vector into its buffer, so the row
// passes can read it with aligned loads; the buffer ends a whole vector past
// the longest half line (360) rounded up to vectors, for the load after it.
constexpr int EXT_FRONT = 32;
constexpr int EXT_LINE = 448;
static_assert(EXT_LINE * sizeof(int16_t) % 64 == 0, "every line of an array of them starts on 64 bytes");

inline int16_t Add16(int a, int b) {
    return static_cast<int16_t>(a + b);
}

inline int16_t SynthEven(int l0, int lm1, int lp1, int hm2, int hm1, int h0, int hp1) {
    int t = WaveletMulHigh(l0, 18270);
    t -= WaveletMulHigh(Add16(hm1, h0), 8745);
    t += WaveletMulHigh(Add16(lm1, lp1), -942);
    t -= WaveletMulHigh(Add16(hm2, hp1), -552);
    return static_cast<int16_t>(static_cast<int16_t>(t) * 4);
}

inline int16_t SynthOdd(int lm1, int l0, int lp1, int lp2, int hm2, int hm1, int h0, int hp1, int hp2) {
    int t = WaveletMulHigh(h0, 19757);
    t += WaveletMulHigh(Add16(l0, lp1), 9687);
    t += WaveletMulHigh(Add16(hm1, hp1), -2562);
    t += WaveletMulHigh(Add16(lm1, lp2), -1494);
    t += WaveletMulHigh(Add16(hm2, hp2), 877);
    return static_cast<int16_t>(static_cast<int16_t>(t) * 4);
}

// Outputs 2k and 2k+1 from extended lines, L and H pointing at index k.
inline int16_t SynthEven1(const int16_t* L, const int16_t* H) {
    return SynthEven(L[0], L[-1], L[1], H[-2], H[-1], H[0], H[1]);
}
inline int16_t SynthOdd1(const int16_t* L, const int16_t* H) {
    return SynthOdd(L[-1], L[0], L[1], L[2], H[-2], H[-1], H[0], H[1], H[2]);
}

// Symmetric extension about both end samples of the interleaved line.
inline int Reflect(int j, int n) {
    if (j < 0) j = -j;
    if (j > n - 1) j = 2 * (n - 1) - j;
    return j;
}

// Extension of low and high lines already copied (and scaled) into lbuf and
// hbuf at EXT_FRONT: two samples before them and four after, taken from the
// interleaved line s[2i] = L[i], s[2i+1] = H[i].
// Inlined into each vector body: a call from vector code into plain SSE code
// stalls the processor.
inline __attribute__((always_inline)) void ExtendLine(int nLow, int nHigh, int16_t* lbuf, int16_t* hbuf) {
    int16_t* L = lbuf + EXT_FRONT;
    int16_t* H = hbuf + EXT_FRONT;
    // s[-1] = s[1] = H[0], s[-2] = s[2] = L[1], s[-3] = H[1], s[-4] = L[2].
    L[-1] = L[1];
    L[-2] = L[2];
    H[-1] = H[0];
    H[-2] = H[1];
    // Mirrored about the last sample: a high one when n is even, else a low
    // one. p[end + k] = p[from - k] for k = 0..3, all read before any store.
    auto mirror = [](int16_t* p, int end, int from) {
        const int16_t a = p[from], b = p[from - 1], c = p[from - 2], d = p[from - 3];
        p[end] = a;
        p[end + 1] = b;
        p[end + 2] = c;
        p[end + 3] = d;
    };
    const int odd = nLow != nHigh;
    mirror(L, nLow, nLow - 1 - odd);
    mirror(H, nHigh, nHigh - 2 + odd);
}

inline void ScaleCopyScalar(const int16_t* src, int n, int m, int16_t* dst) {
    if (m == 1) {
        std::memcpy(dst, src, sizeof(int16_t) * n);
        return;
    }
    for (int i = 0; i < n; ++i) dst[i] = static_cast<int16_t>(src[i] * m);
}

// The same extension over whole rows, as row pointers. Only the few
// entries at each end are mirrored; between them row k is just k rows on.
void ExtendRowPointers(const int16_t* pTop, const int16_t* pBottom, int nTop, int nBottom, int nCols,
                       const int16_t** T, const int16_t** B) {
    const int n = nTop + nBottom;
    auto s = [&](int j) {
        j = Reflect(j, n);
        return (j & 1) ? pBottom + static_cast<ptrdiff_t>(j >> 1) * nCols
                       : pTop + static_cast<ptrdiff_t>(j >> 1) * nCols;
    };
    auto fill = [&](const int16_t** P, const int16_t* base, int count, int parity) {
        // Entries k with 0 <= 2k + parity <= n - 1 need no mirroring.
        const int inner = (n - 1 - parity) / 2 + 1;
        for (int k = -2; k < 0; ++k) P[EXT_FRONT + k] = s(2 * k + parity);
        const int16_t* p = base;
        for (int k = 0; k < inner; ++k, p += nCols) P[EXT_FRONT + k] = p;
        for (int k = inner; k < count + 4; ++k) P[EXT_FRONT + k] = s(2 * k + parity);
    };
    fill(T, pTop, nTop, 0);
    fill(B, pBottom, nBottom, 1);
}

inline uint32_t SampleByte(int x) {
    return static_cast<uint32_t>(std::clamp(x >> 6, -128, 127) + 128);
}

inline uint32_t PackWord(int y0, int cb, int cr, int y1) {
    return SampleByte(cb) | (SampleByte(y0) << 8) | (SampleByte(cr) << 16) | (SampleByte(y1) << 24);
}

void PackScalar(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int nWords, uint32_t* pOut) {
    for (int k = 0; k < nWords; ++k) pOut[k] = PackWord(pY[2 * k], pCb[k], pCr[k], pY[2 * k + 1]);
}

#ifdef WAVELET_HAVE_X86

// 8 words from 16 luma and 8 + 8 chroma samples.
inline void Pack8Sse2(const int16_t* pY, const int16_t* pCb, const int16_t* pCr, uint32_t* pOut) {
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i y0 = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pY)), 6);
    const __m128i y1 = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pY + 8)), 6);
    const __m128i cb = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pCb)), 6);
    const __m128i cr = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pCr)), 6);
    const __m128i yb = _mm_xor_si128(_mm_packs_epi16(y0, y1), bias);
    const __m128i cc = _mm_xor_si128(_mm_packs_epi16(cb, cr), bias);
    const __m128i pairs = _mm_unpacklo_epi8(cc, _mm_srli_si128(cc, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_unpacklo_epi8(pairs, yb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 4), _mm_unpackhi_epi8(pairs, yb));
}

// SSE2 body.
#define SYNTH_SUFFIX Sse2
#define SYNTH_ATTR
#define VEC __m128i
#define VLANES 8
#define VLOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define VSTORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define VADD _mm_add_epi16
#define VSUB _mm_sub_epi16
#define VMULHI _mm_mulhi_epi16
#define VMULLO _mm_mullo_epi16
#define VSHL2(v) _mm_slli_epi16(v, 2)
#define VSET1(c) _mm_set1_epi16(static_cast<short>(c))
#define VOR _mm_or_si128
#define VALLZERO(v) (_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) == 0xFFFF)
#define VINTERLEAVE(e, o, a, b)    \
    do {                           \
        a = _mm_unpacklo_epi16(e, o); \
        b = _mm_unpackhi_epi16(e, o); \
    } while (0)
#define VPACK(y, cb, cr, out) Pack8Sse2(y, cb, cr, out)
#define SYNTH_SHORT_ROW(L, H, nLow, nHigh, out)                                     \
    do {                                                                            \
        for (int k = 0; k < (nLow); ++k) (out)[2 * k] = SynthEven1((L) + k, (H) + k);   \
        for (int k = 0; k < (nHigh); ++k) (out)[2 * k + 1] = SynthOdd1((L) + k, (H) + k); \
    } while (0)
#include "video/WaveletSynthKernel.h"

// AVX2 body, only called after the processor says it has AVX2.
#define SYNTH_SUFFIX Avx2
#define SYNTH_ATTR __attribute__((target("avx2")))
#define VEC __m256i
#define VLANES 16
#define VLOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define VSTORE(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define VADD _mm256_add_epi16
#define VSUB _mm256_sub_epi16
#define VMULHI _mm256_mulhi_epi16
#define VMULLO _mm256_mullo_epi16
#define VSHL2(v) _mm256_slli_epi16(v, 2)
#define VSET1(c) _mm256_set1_epi16(static_cast<short>(c))
#define VOR _mm256_or_si256
#define VALLZERO(v) _mm256_testz_si256(v, v)
#define VINTERLEAVE(e, o, a, b)                          \
    do {                                                 \
        const __m256i lo_ = _mm256_unpacklo_epi16(e, o); \
        const __m256i hi_ = _mm256_unpackhi_epi16(e, o); \
        a = _mm256_permute2x128_si256(lo_, hi_, 0x20);   \
        b = _mm256_permute2x128_si256(lo_, hi_, 0x31);   \
    } while (0)
#define VPACK(y, cb, cr, out)                \
    do {                                     \
        Pack8Sse2(y, cb, cr, out);           \
        Pack8Sse2(y + 16, cb + 8, cr + 8, out + 8); \
    } while (0)
// Short rows one by one here too: calling the SSE2 body from vector code
// stalls the processor.
#define SYNTH_SHORT_ROW(L, H, nLow, nHigh, out)                                     \
    do {                                                                            \
        for (int k = 0; k < (nLow); ++k) (out)[2 * k] = SynthEven1((L) + k, (H) + k);   \
        for (int k = 0; k < (nHigh); ++k) (out)[2 * k + 1] = SynthOdd1((L) + k, (H) + k); \
    } while (0)
#include "video/WaveletSynthKernel.h"

// AVX-512 body (32 lanes), only called after the processor says it has
// AVX-512BW, and only for lines of at least 32 high samples: the dispatch
// hands shorter ones to the AVX2 body.
alignas(64) constexpr int16_t kInterleaveLo[32] = {0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39,
                                                   8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47};
alignas(64) constexpr int16_t kInterleaveHi[32] = {16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55,
                                                   24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63};
alignas(64) constexpr int16_t kPrev1[32] = {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                                            47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};
alignas(64) constexpr int16_t kNext1[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
inline __attribute__((always_inline)) __mmask32 FirstLanes(int k) {
    return k >= 32 ? ~__mmask32{0} : k <= 0 ? __mmask32{0} : static_cast<__mmask32>((1u << k) - 1);
}
#define SYNTH_SUFFIX Avx512
#define SYNTH_ATTR __attribute__((target("avx512f,avx512bw")))
#define VEC __m512i
#define VLANES 32
#define VLOAD(p) _mm512_loadu_si512(reinterpret_cast<const void*>(p))
#define VSTORE(p, v) _mm512_storeu_si512(reinterpret_cast<void*>(p), v)
#define VADD _mm512_add_epi16
#define VSUB _mm512_sub_epi16
#define VMULHI _mm512_mulhi_epi16
#define VMULLO _mm512_mullo_epi16
#define VSHL2(v) _mm512_slli_epi16(v, 2)
#define VSET1(c) _mm512_set1_epi16(static_cast<short>(c))
#define VOR _mm512_or_si512
#define VALLZERO(v) (_mm512_test_epi16_mask(v, v) == 0)
#define VINTERLEAVE(e, o, a, b)                                                     \
    do {                                                                            \
        a = _mm512_permutex2var_epi16(e, _mm512_load_si512(kInterleaveLo), o);      \
        b = _mm512_permutex2var_epi16(e, _mm512_load_si512(kInterleaveHi), o);      \
    } while (0)
#define VPACK(y, cb, cr, out)                                \
    do {                                                     \
        for (int q_ = 0; q_ < 4; ++q_)                       \
            Pack8Sse2(y + 16 * q_, cb + 8 * q_, cr + 8 * q_, out + 8 * q_); \
    } while (0)
#define SYNTH_SHORT_ROW(L, H, nLow, nHigh, out)                                     \
    do {                                                                            \
        for (int k = 0; k < (nLow); ++k) (out)[2 * k] = SynthEven1((L) + k, (H) + k);   \
        for (int k = 0; k < (nHigh); ++k) (out)[2 * k + 1] = SynthOdd1((L) + k, (H) + k); \
    } while (0)
// A line shifted by one or two samples from the vectors before (p) or after
// (q) it and the current one (c).
__attribute__((target("avx512f,avx512bw"))) inline __m512i Prev1Avx512(__m512i p, __m512i c) {
    return _mm512_permutex2var_epi16(p, _mm512_load_si512(kPrev1), c);
}
__attribute__((target("avx512f,avx512bw"))) inline __m512i Prev2Avx512(__m512i p, __m512i c) {
    return _mm512_maskz_alignr_epi32(0xFFFF, c, p, 15);
}
__attribute__((target("avx512f,avx512bw"))) inline __m512i Next1Avx512(__m512i c, __m512i q) {
    return _mm512_permutex2var_epi16(c, _mm512_load_si512(kNext1), q);
}
__attribute__((target("avx512f,avx512bw"))) inline __m512i Next2Avx512(__m512i c, __m512i q) {
    return _mm512_maskz_alignr_epi32(0xFFFF, q, c, 1);
}
#define VLOADA(p) _mm512_load_si512(reinterpret_cast<const void*>(p))
#define VPREV2 Prev2Avx512
#define VNEXT2 Next2Avx512
#define VPREV1 Prev1Avx512
#define VNEXT1 Next1Avx512
#define VSTORE_FIRST(p, v, k) _mm512_mask_storeu_epi16(p, FirstLanes(k), v)
#define SYNTH_TWO_STRIPS 1
#include "video/WaveletSynthKernel.h"

#define SHORT_ROW_ATTR __attribute__((target("avx512f,avx512bw")))
alignas(64) constexpr int16_t kLaneIndex[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// Lane i: where sample 32 v + i + d of the low (odd 0) or high (odd 1) line
// of an n-sample row sits in that line, mirrored about both ends of the
// interleaved line. Lanes past the extension get any index: never stored.
SHORT_ROW_ATTR inline __m512i MirrorIndexAvx512(int v, int d, int odd, int n) {
    __m512i j = _mm512_add_epi16(_mm512_load_si512(kLaneIndex), _mm512_set1_epi16(static_cast<short>(32 * v + d)));
    j = _mm512_add_epi16(_mm512_add_epi16(j, j), _mm512_set1_epi16(static_cast<short>(odd)));
    j = _mm512_abs_epi16(j);
    j = _mm512_min_epi16(j, _mm512_sub_epi16(_mm512_set1_epi16(static_cast<short>(2 * (n - 1))), j));
    return _mm512_srai_epi16(j, 1);
}

// Rows of at most 64 low and 64 high samples with each line held in one or
// two registers: the shifted and mirrored lines come from permutes, so a row
// costs no copies into extended buffers, no scalar extension and no tail.
template <int NV>
SHORT_ROW_ATTR void RowsShortAvx512(const int16_t* pLow, int nLowStride, int nLowScale, const int16_t* pHigh,
                                    int nHighStride, int nHighScale, int nLow, int nHigh, int nRows, int16_t* pOut,
                                    int nOutStride) {
    const int n = nLow + nHigh;
    __m512i il[NV][4], ih[NV][5];
    for (int v = 0; v < NV; ++v) {
        for (int d = -1; d <= 2; ++d) il[v][d + 1] = MirrorIndexAvx512(v, d, 0, n);
        for (int d = -2; d <= 2; ++d) ih[v][d + 2] = MirrorIndexAvx512(v, d, 1, n);
    }
    const __mmask32 ml0 = FirstLanes(nLow), ml1 = FirstLanes(nLow - 32);
    const __mmask32 mh0 = FirstLanes(nHigh), mh1 = FirstLanes(nHigh - 32);
    __mmask32 mo[2 * NV];
    for (int q = 0; q < 2 * NV; ++q) mo[q] = FirstLanes(n - 32 * q);
    const __m512i sl = _mm512_set1_epi16(static_cast<short>(nLowScale));
    const __m512i sh = _mm512_set1_epi16(static_cast<short>(nHighScale));
    const __m512i lo = _mm512_load_si512(kInterleaveLo), hi = _mm512_load_si512(kInterleaveHi);
    for (int r = 0; r < nRows; ++r) {
        const int16_t* pl = pLow + static_cast<ptrdiff_t>(r) * nLowStride;
        const int16_t* ph = pHigh + static_cast<ptrdiff_t>(r) * nHighStride;
        int16_t* o = pOut + static_cast<ptrdiff_t>(r) * nOutStride;
        const __m512i L0 = _mm512_mullo_epi16(_mm512_maskz_loadu_epi16(ml0, pl), sl);
        const __m512i H0 = _mm512_mullo_epi16(_mm512_maskz_loadu_epi16(mh0, ph), sh);
        __m512i L1 = L0, H1 = H0;
        if constexpr (NV == 2) {
            L1 = _mm512_mullo_epi16(_mm512_maskz_loadu_epi16(ml1, pl + 32), sl);
            H1 = _mm512_mullo_epi16(_mm512_maskz_loadu_epi16(mh1, ph + 32), sh);
        }
        for (int v = 0; v < NV; ++v) {
            auto l = [&](int d) SHORT_ROW_ATTR {
                if constexpr (NV == 1)
                    return _mm512_permutexvar_epi16(il[v][d + 1], L0);
                else
                    return _mm512_permutex2var_epi16(L0, il[v][d + 1], L1);
            };
            auto h = [&](int d) SHORT_ROW_ATTR {
                if constexpr (NV == 1)
                    return _mm512_permutexvar_epi16(ih[v][d + 2], H0);
                else
                    return _mm512_permutex2var_epi16(H0, ih[v][d + 2], H1);
            };
            const __m512i lm1 = l(-1), l0 = l(0), lp1 = l(1), lp2 = l(2);
            const __m512i hm2 = h(-2), hm1 = h(-1), h0 = h(0), hp1 = h(1), hp2 = h(2);
            const __m512i e = EvenVAvx512(l0, lm1, lp1, hm2, hm1, h0, hp1);
            const __m512i od = OddVAvx512(lm1, l0, lp1, lp2, hm2, hm1, h0, hp1, hp2);
            _mm512_mask_storeu_epi16(o + 64 * v, mo[2 * v], _mm512_permutex2var_epi16(e, lo, od));
            _mm512_mask_storeu_epi16(o + 64 * v + 32, mo[2 * v + 1], _mm512_permutex2var_epi16(e, hi, od));
        }
    }
}

// vpermw indices putting the mirrored samples before a line into lanes 30
// and 31 of the vector before its first: of the interleaved line,
// s[-1] = s[1] = H[0], s[-2] = s[2] = L[1].
alignas(64) constexpr int16_t kFrontLow[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1};
alignas(64) constexpr int16_t kFrontHigh[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};

// What every row of one shape shares, found once for all of them: the
// scales, and for the vectors that hold the line ends, where they start and
// the lanes their loads, mirrored samples and stores take.
struct RowEndsAvx512 {
    struct Masked {
        int i;                               // the step's first low (and high) sample
        __mmask32 loadLow, loadHigh;         // lanes of the next vectors inside the lines
        __mmask32 endLow0, endLow1;          // lanes of samples nLow and nLow + 1 in the next low vector
        __mmask32 endHigh0, endHigh1;        // the same for the high line
        __mmask32 store0, store1;            // output lanes inside the row
    };
    int nLow, nHigh, odd, nUnmasked, nMasked;
    int mLow, mHigh;
    Masked masked[4];
};

inline __mmask32 LaneBit(int d) {
    return d >= 0 && d < 32 ? static_cast<__mmask32>(1u << d) : __mmask32{0};
}

inline RowEndsAvx512 RowEndsFor(int nLow, int nHigh, int mLow, int mHigh) {
    RowEndsAvx512 e{};
    e.nLow = nLow;
    e.nHigh = nHigh;
    e.odd = nLow != nHigh;
    e.mLow = mLow;
    e.mHigh = mHigh;
    // Vectors wholly inside both lines first; the ones holding the ends
    // after, with their mirrored samples put in.
    const int tail = nHigh & ~31;
    int i = 0;
    for (; i + 32 < tail; i += 32) ++e.nUnmasked;
    const int n = nLow + nHigh;
    for (; i < nLow && e.nMasked < 4; i += 32) {
        RowEndsAvx512::Masked& m = e.masked[e.nMasked++];
        const int next = i + 32;
        m.i = i;
        m.loadLow = FirstLanes(nLow - next);
        m.loadHigh = FirstLanes(nHigh - next);
        m.endLow0 = LaneBit(nLow - next);
        m.endLow1 = LaneBit(nLow - next + 1);
        m.endHigh0 = LaneBit(nHigh - next);
        m.endHigh1 = LaneBit(nHigh - next + 1);
        m.store0 = FirstLanes(n - 2 * i);
        m.store1 = FirstLanes(n - 2 * i - 32);
    }
    return e;
}

// One row of at least 32 high samples read straight from its plane rows,
// each scaled in registers, with the mirrored samples of both ends made in
// registers too: no copies into extended lines, no scalar stores before the
// loads. With bLowOnly the high line is taken as all zero (not read).
template <bool bLowOnly>
SHORT_ROW_ATTR void RowFromPlanesAvx512(const int16_t* L, const int16_t* H, const RowEndsAvx512& re, int16_t* out) {
    auto set1 = [&](int x) SHORT_ROW_ATTR { return _mm512_set1_epi16(static_cast<short>(x)); };
    const int nLow = re.nLow, nHigh = re.nHigh, odd = re.odd;
    const __m512i vml = set1(re.mLow), vmh = set1(re.mHigh);
    const __m512i el0 = set1(L[nLow - 1 - odd] * re.mLow), el1 = set1(L[nLow - 2 - odd] * re.mLow);
    __m512i eh0 = _mm512_setzero_si512(), eh1 = eh0;
    if constexpr (!bLowOnly) {
        eh0 = set1(H[nHigh - 2 + odd] * re.mHigh);
        eh1 = set1(H[nHigh - 3 + odd] * re.mHigh);
    }
    auto load = [&](const int16_t* p, int i, __m512i vm) SHORT_ROW_ATTR {
        return _mm512_mullo_epi16(_mm512_loadu_si512(reinterpret_cast<const void*>(p + i)), vm);
    };
    // A plane may end with the row: nothing is read past it.
    auto loadTail = [&](const int16_t* p, int i, __mmask32 m, __m512i vm) SHORT_ROW_ATTR {
        return _mm512_mullo_epi16(_mm512_maskz_loadu_epi16(m, p + i), vm);
    };
    __m512i lc = load(L, 0, vml), hc = _mm512_setzero_si512();
    if constexpr (!bLowOnly) hc = load(H, 0, vmh);
    __m512i lp = _mm512_permutexvar_epi16(_mm512_load_si512(kFrontLow), lc);
    __m512i hp = _mm512_permutexvar_epi16(_mm512_load_si512(kFrontHigh), hc);
    auto step = [&](int i, __m512i ln, __m512i hn, __mmask32 m0, __mmask32 m1) SHORT_ROW_ATTR {
        const __m512i lm1 = Prev1Avx512(lp, lc), lp1 = Next1Avx512(lc, ln), lp2 = Next2Avx512(lc, ln);
        __m512i o, e;
        if constexpr (bLowOnly) {
            o = _mm512_slli_epi16(_mm512_add_epi16(_mm512_mulhi_epi16(_mm512_add_epi16(lc, lp1), set1(9687)),
                                                   _mm512_mulhi_epi16(_mm512_add_epi16(lm1, lp2), set1(-1494))),
                                  2);
            e = _mm512_slli_epi16(_mm512_add_epi16(_mm512_mulhi_epi16(lc, set1(18270)),
                                                   _mm512_mulhi_epi16(_mm512_add_epi16(lm1, lp1), set1(-942))),
                                  2);
        } else {
            const __m512i hm2 = Prev2Avx512(hp, hc), hm1 = Prev1Avx512(hp, hc);
            const __m512i hp1 = Next1Avx512(hc, hn), hp2 = Next2Avx512(hc, hn);
            o = OddVAvx512(lm1, lc, lp1, lp2, hm2, hm1, hc, hp1, hp2);
            e = EvenVAvx512(lc, lm1, lp1, hm2, hm1, hc, hp1);
        }
        const int k = 2 * i;
        _mm512_mask_storeu_epi16(out + k, m0, _mm512_permutex2var_epi16(e, _mm512_load_si512(kInterleaveLo), o));
        _mm512_mask_storeu_epi16(out + k + 32, m1, _mm512_permutex2var_epi16(e, _mm512_load_si512(kInterleaveHi), o));
        lp = lc;
        lc = ln;
        hp = hc;
        hc = hn;
    };
    const __mmask32 all = ~__mmask32{0};
    int i = 0;
    for (int s = 0; s < re.nUnmasked; ++s, i += 32) {
        __m512i hn = _mm512_setzero_si512();
        if constexpr (!bLowOnly) hn = load(H, i + 32, vmh);
        step(i, load(L, i + 32, vml), hn, all, all);
    }
    for (int s = 0; s < re.nMasked; ++s) {
        const RowEndsAvx512::Masked& m = re.masked[s];
        const int next = m.i + 32;
        __m512i hn = _mm512_setzero_si512();
        if constexpr (!bLowOnly) {
            hn = loadTail(H, next, m.loadHigh, vmh);
            hn = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(hn, m.endHigh0, eh0), m.endHigh1, eh1);
        }
        __m512i ln = loadTail(L, next, m.loadLow, vml);
        ln = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(ln, m.endLow0, el0), m.endLow1, el1);
        step(m.i, ln, hn, m.store0, m.store1);
    }
}

// True when row p (n >= 32 samples) is all zero. A row that only scales to
// zero takes the longer path, whose terms of it are then 0 too.
SHORT_ROW_ATTR inline bool RowZeroAvx512(const int16_t* p, int n) {
    __m512i acc = _mm512_setzero_si512();
    int i = 0;
    for (; i + 32 <= n; i += 32) acc = _mm512_or_si512(acc, _mm512_loadu_si512(reinterpret_cast<const void*>(p + i)));
    if (i < n) acc = _mm512_or_si512(acc, _mm512_loadu_si512(reinterpret_cast<const void*>(p + n - 32)));
    return _mm512_test_epi16_mask(acc, acc) == 0;
}

// Rows of at least 32 high samples straight from their planes: one whose
// high line is all zero takes only the low terms, one whose both lines are
// zero gives zeros.
SHORT_ROW_ATTR void RowsFromPlanesAvx512(const int16_t* pLow, int nLowStride, int nLowScale, const int16_t* pHigh,
                                         int nHighStride, int nHighScale, int nLow, int nHigh, int nRows, int16_t* pOut,
                                         int nOutStride) {
    const int n = nLow + nHigh;
    const RowEndsAvx512 ends = RowEndsFor(nLow, nHigh, nLowScale, nHighScale);
    for (int r = 0; r < nRows; ++r) {
        const int16_t* pl = pLow + static_cast<ptrdiff_t>(r) * nLowStride;
        const int16_t* ph = pHigh + static_cast<ptrdiff_t>(r) * nHighStride;
        int16_t* o = pOut + static_cast<ptrdiff_t>(r) * nOutStride;
        if (RowZeroAvx512(ph, nHigh)) {
            if (RowZeroAvx512(pl, nLow)) {
                int k = 0;
                for (; k + 32 <= n; k += 32)
                    _mm512_storeu_si512(reinterpret_cast<void*>(o + k), _mm512_setzero_si512());
                _mm512_mask_storeu_epi16(o + k, FirstLanes(n - k), _mm512_setzero_si512());
            } else {
                RowFromPlanesAvx512<true>(pl, ph, ends, o);
            }
        } else {
            RowFromPlanesAvx512<false>(pl, ph, ends, o);
        }
    }
}
#undef SHORT_ROW_ATTR

#endif  // WAVELET_HAVE_X86

void RowsReference(const int16_t* pLow, int nLowStride, int nLowScale, const int16_t* pHigh, int nHighStride,
                   int nHighScale, int nLow, int nHigh, int nRows, int16_t* pOut, int nOutStride) {
    int16_t lo[EXT_LINE], hi[EXT_LINE];
    for (int r = 0; r < nRows; ++r) {
        ScaleCopyScalar(pLow + static_cast<ptrdiff_t>(r) * nLowStride, nLow, nLowScale, lo);
        ScaleCopyScalar(pHigh + static_cast<ptrdiff_t>(r) * nHighStride, nHigh, nHighScale, hi);
        WaveletSynth1DReference(lo, hi, nLow + nHigh, pOut + static_cast<ptrdiff_t>(r) * nOutStride);
    }
}

void ColumnsReference(const int16_t* pTop, const int16_t* pBottom, int nTop, int nBottom, int nCols, int16_t* pOut) {
    int16_t lo[EXT_LINE], hi[EXT_LINE], out[2 * EXT_LINE];
    const int n = nTop + nBottom;
    for (int c = 0; c < nCols; ++c) {
        for (int i = 0; i < nTop; ++i) lo[i] = pTop[static_cast<ptrdiff_t>(i) * nCols + c];
        for (int i = 0; i < nBottom; ++i) hi[i] = pBottom[static_cast<ptrdiff_t>(i) * nCols + c];
        WaveletSynth1DReference(lo, hi, n, out);
        for (int j = 0; j < n; ++j) pOut[static_cast<ptrdiff_t>(j) * nCols + c] = out[j];
    }
}

void ColumnRowScalar(const int16_t* const* L, const int16_t* const* H, int j, int nCols, int16_t* o) {
    const int i = j >> 1;
    if ((j & 1) == 0) {
        for (int c = 0; c < nCols; ++c)
            o[c] = SynthEven(L[i][c], L[i - 1][c], L[i + 1][c], H[i - 2][c], H[i - 1][c], H[i][c], H[i + 1][c]);
    } else {
        for (int c = 0; c < nCols; ++c)
            o[c] = SynthOdd(L[i - 1][c], L[i][c], L[i + 1][c], L[i + 2][c], H[i - 2][c], H[i - 1][c], H[i][c],
                            H[i + 1][c], H[i + 2][c]);
    }
}

bool Level0HighScalar(const int16_t* pHigh, int nLow, int nHigh, int m, int16_t* lbuf, int16_t* hbuf) {
    ScaleCopyScalar(pHigh, nHigh, m, hbuf + EXT_FRONT);
    ExtendLine(nLow, nHigh, lbuf, hbuf);
    return false;
}

void Level0SynthScalar(const int16_t* lbuf, const int16_t* hbuf, int nLow, int nHigh, bool bOddOnly, int16_t* out) {
    const int16_t* lo = lbuf + EXT_FRONT;
    const int16_t* hi = hbuf + EXT_FRONT;
    if (!bOddOnly)
        for (int k = 0; k < nLow; ++k) out[2 * k] = SynthEven1(lo + k, hi + k);
    for (int k = 0; k < nHigh; ++k) out[bOddOnly ? k : 2 * k + 1] = SynthOdd1(lo + k, hi + k);
}

// Rows j0..j1 of the last vertical pass, row j at pOut + (j - j0) * nStride.
void Level0Low(WaveletSimdLevel level, const int16_t* const* L, const int16_t* const* H, int j0, int j1, int nCols,
               int16_t* pOut, ptrdiff_t nStride) {
#ifdef WAVELET_HAVE_X86
    if (level == WAVELET_SIMD_AVX512) return ColumnRangeAvx512(L, H, j0, j1, nCols, pOut, nStride);
    if (level == WAVELET_SIMD_AVX2) return ColumnRangeAvx2(L, H, j0, j1, nCols, pOut, nStride);
    if (level == WAVELET_SIMD_SSE2) return ColumnRangeSse2(L, H, j0, j1, nCols, pOut, nStride);
#endif
    for (int j = j0; j <= j1; ++j) ColumnRowScalar(L, H, j, nCols, pOut + (j - j0) * nStride);
}

bool Level0High(WaveletSimdLevel level, const int16_t* pHigh, int nLow, int nHigh, int m, int16_t* lbuf,
                int16_t* hbuf) {
#ifdef WAVELET_HAVE_X86
    if (level == WAVELET_SIMD_AVX512) return Level0HighAvx512(pHigh, nLow, nHigh, m, lbuf, hbuf);
    if (level == WAVELET_SIMD_AVX2) return Level0HighAvx2(pHigh, nLow, nHigh, m, lbuf, hbuf);
    if (level == WAVELET_SIMD_SSE2) return Level0HighSse2(pHigh, nLow, nHigh, m, lbuf, hbuf);
#endif
    return Level0HighScalar(pHigh, nLow, nHigh, m, lbuf, hbuf);
}

void Level0Synth(WaveletSimdLevel level, const int16_t* lbuf, const int16_t* hbuf, int nLow, int nHigh, bool bZero,
                 bool bOddOnly, int16_t* out) {
#ifdef WAVELET_HAVE_X86
    if (level == WAVELET_SIMD_AVX512) return Level0SynthAvx512(lbuf, hbuf, nLow, nHigh, bZero, bOddOnly, out);
    if (level == WAVELET_SIMD_AVX2) return Level0SynthAvx2(lbuf, hbuf, nLow, nHigh, bZero, bOddOnly, out);
    if (level == WAVELET_SIMD_SSE2) return Level0SynthSse2(lbuf, hbuf, nLow, nHigh, bZero, bOddOnly, out);
#endif
    (void)bZero;
    Level0SynthScalar(lbuf, hbuf, nLow, nHigh, bOddOnly, out);
}

}  // namespace

void WaveletSynth1DReference(const int16_t* pLow, const int16_t* pHigh, int n, int16_t* pOut) {
    int16_t buf[2 * EXT_LINE + 8];
    int16_t* s = buf + 4;
    for (int j = 0; j < n; ++j) s[j] = (j & 1) ? pHigh[j / 2] : pLow[j / 2];
    for (int k = 1; k <= 4; ++k) {
        s[-k] = s[k];
        s[n - 1 + k] = s[n - 1 - k];
    }
    for (int j = 0; j < n; ++j) {
        if ((j & 1) == 0) {
            int t = WaveletMulHigh(s[j], 18270);
            t -= WaveletMulHigh(Add16(s[j - 1], s[j + 1]), 8745);
            t += WaveletMulHigh(Add16(s[j - 2], s[j + 2]), -942);
            t -= WaveletMulHigh(Add16(s[j - 3], s[j + 3]), -552);
            pOut[j] = static_cast<int16_t>(static_cast<int16_t>(t) * 4);
        } else {
            int t = WaveletMulHigh(s[j], 19757);
            t += WaveletMulHigh(Add16(s[j - 1], s[j + 1]), 9687);
            t += WaveletMulHigh(Add16(s[j - 2], s[j + 2]), -2562);
            t += WaveletMulHigh(Add16(s[j - 3], s[j + 3]), -1494);
            t += WaveletMulHigh(Add16(s[j - 4], s[j + 4]), 877);
            pOut[j] = static_cast<int16_t>(static_cast<int16_t>(t) * 4);
        }
    }
}

WaveletSimdLevel WaveletSimdSupported() {
#ifdef WAVELET_HAVE_X86
    static const WaveletSimdLevel s_level = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f")
                                                ? WAVELET_SIMD_AVX512
                                            : __builtin_cpu_supports("avx2") ? WAVELET_SIMD_AVX2
                                                                             : WAVELET_SIMD_SSE2;
    return s_level;
#else
    return WAVELET_SIMD_NONE;
#endif
}

void WaveletSynthRows(WaveletSimdLevel level, const int16_t* pLow, int nLowStride, int nLowScale,
                      const int16_t* pHigh, int nHighStride, int nHighScale, int nLow, int nHigh, int nRows,
                      int16_t* pOut, int nOutStride) {
#ifdef WAVELET_HAVE_X86
    if (level == WAVELET_SIMD_AVX512 && nLow <= 64 && nHigh <= 64) {
        if (nLow <= 32 && nHigh <= 32)
            return RowsShortAvx512<1>(pLow, nLowStride, nLowScale, pHigh, nHighStride, nHighScale, nLow, nHigh, nRows,
                                      pOut, nOutStride);
        return RowsShortAvx512<2>(pLow, nLowStride, nLowScale, pHigh, nHighStride, nHighScale, nLow, nHigh, nRows,
                                  pOut, nOutStride);
    }
    if (level == WAVELET_SIMD_AVX512 && nHigh >= 32)
        return RowsFromPlanesAvx512(pLow, nLowStride, nLowScale, pHigh, nHighStride, nHighScale, nLow, nHigh, nRows,
                                    pOut, nOutStride);
    // Lines too short for 16 lanes (the chroma's last level) would go one
    // sample at a time in the AVX2 body: the 8-lane body takes them.
    if (level >= WAVELET_SIMD_AVX2 && nHigh >= 16)
        return RowsAvx2(pLow, nLowStride, nLowScale, pHigh, nHighStride, nHighScale, nLow, nHigh, nRows, pOut,
                        nOutStride);
    if (level >= WAVELET_SIMD_SSE2)
        return RowsSse2(pLow, nLowStride, nLowScale, pHigh, nHighStride, nHighScale, nLow, nHigh, nRows, pOut,
                        nOutStride);
#endif
    RowsReference(pLow, nLowStride, nLowScale, pHigh, nHighStride, nHighScale, nLow, nHigh, nRows, pOut, nOutStride);
}

void WaveletSynthColumns(WaveletSimdLevel level, const int16_t* pTop, const int16_t* pBottom, int nTop, int nBottom,
                         int nCols, int16_t* pOut) {
#ifdef WAVELET_HAVE_X86
    if (level == WAVELET_SIMD_AVX512 && nCols >= 32) return ColumnsAvx512(pTop, pBottom, nTop, nBottom, nCols, pOut);
    if (level >= WAVELET_SIMD_AVX2) return ColumnsAvx2(pTop, pBottom, nTop, nBottom, nCols, pOut);
    if (level == WAVELET_SIMD_SSE2) return ColumnsSse2(pTop, pBottom, nTop, nBottom, nCols, pOut);
#endif
    ColumnsReference(pTop, pBottom, nTop, nBottom, nCols, pOut);
}

void WaveletPackRow(WaveletSimdLevel level, const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int nWords,
                    uint32_t* pOut) {
#ifdef WAVELET_HAVE_X86
    if (level == WAVELET_SIMD_AVX512) return PackAvx512(pY, pCb, pCr, nWords, pOut);
    if (level >= WAVELET_SIMD_AVX2) return PackAvx2(pY, pCb, pCr, nWords, pOut);
    if (level == WAVELET_SIMD_SSE2) return PackSse2(pY, pCb, pCr, nWords, pOut);
#endif
    PackScalar(pY, pCb, pCr, nWords, pOut);
}

// The low lines of the last vertical pass are made a chunk of rows at a
// time, going down the columns. Each row then makes the high lines and
// extensions of all three components first and their outputs next, so a
// line is stored a while before it is read (measured faster than strips of
// two rows, or than each component in turn).
struct WaveletReconstructor::Strip {
    static constexpr int CHUNK = 32;
    int16_t low[3][CHUNK][EXT_LINE];
    int16_t high[3][EXT_LINE];
    bool zero[3];
    alignas(64) int16_t out[3][WAVELET_FIELD_WIDTH];  // so the lines start on 64 bytes
};

WaveletReconstructor::WaveletReconstructor()
    : m_low{std::vector<int16_t>(WAVELET_FIELD_WIDTH / 2 * WAVELET_PAL_HEIGHT),
            std::vector<int16_t>(WAVELET_FIELD_WIDTH / 4 * WAVELET_PAL_HEIGHT),
            std::vector<int16_t>(WAVELET_FIELD_WIDTH / 4 * WAVELET_PAL_HEIGHT)},
      m_halves{std::vector<int16_t>(WAVELET_FIELD_WIDTH / 2 * WAVELET_PAL_HEIGHT),
               std::vector<int16_t>(WAVELET_FIELD_WIDTH / 4 * WAVELET_PAL_HEIGHT),
               std::vector<int16_t>(WAVELET_FIELD_WIDTH / 4 * WAVELET_PAL_HEIGHT)},
      m_pStrip(std::make_unique<Strip>()) {}

WaveletReconstructor::~WaveletReconstructor() = default;

// High bands are scaled by (q + 2) >> 2 before synthesis, keeping the low 16
// bits of the product; the LL band by q after the product, then >> 2.
void WaveletDequantiseHigh(BandInfo& b) {
    const int m = (static_cast<int16_t>(b.nQuantiser) + 2) >> 2;
    const int n = b.nWidth * b.nHeight;
    int16_t* a = b.pCoef;
    for (int i = 0; i < n; ++i) a[i] = static_cast<int16_t>(a[i] * m);
}

void WaveletDequantiseLow(const BandInfo& b, int16_t* pOut) {
    const int q = static_cast<int16_t>(b.nQuantiser);
    const int n = b.nWidth * b.nHeight;
    for (int i = 0; i < n; ++i) pOut[i] = static_cast<int16_t>((b.pCoef[i] * q) >> 2);
}

namespace {
int HighScale(const BandInfo& b) {
    return (static_cast<int16_t>(b.nQuantiser) + 2) >> 2;
}
}  // namespace

void WaveletReconstructor::Levels(WaveletFieldBands& bands, int c, WaveletSimdLevel level) {
    const BandInfo& ll = bands.bands[c + 39];
    int16_t* low = m_low[c].data();
    WaveletDequantiseLow(ll, low);
    int w = ll.nWidth, h = ll.nHeight;
    for (int l = 4; l >= 1; --l) {
        const BandInfo& hh = bands.bands[c + 3 + 9 * (l - 1)];
        const BandInfo& hl = bands.bands[c + 6 + 9 * (l - 1)];
        const BandInfo& lh = bands.bands[c + 9 + 9 * (l - 1)];
        const int w2 = w + hl.nWidth;
        int16_t* top = m_halves[c].data();
        int16_t* bottom = top + static_cast<ptrdiff_t>(w2) * h;
        WaveletSynthRows(level, low, w, 1, hl.pCoef, hl.nWidth, HighScale(hl), w, hl.nWidth, h, top, w2);
        WaveletSynthRows(level, lh.pCoef, lh.nWidth, HighScale(lh), hh.pCoef, hh.nWidth, HighScale(hh), w, hh.nWidth,
                         lh.nHeight, bottom, w2);
        if (l == 1) {
            // The last vertical pass is left to the rows of level 0, a
            // chunk of output rows at a time.
            ExtendRowPointers(top, bottom, h, lh.nHeight, w2, m_top[c], m_bottom[c]);
            m_nLowWidth[c] = w2;
            return;
        }
        WaveletSynthColumns(level, top, bottom, h, lh.nHeight, w2, low);
        w = w2;
        h += lh.nHeight;
    }
}

void WaveletReconstructor::Rows(WaveletFieldBands& bands, WaveletSimdLevel level, int nFirst, int nLast,
                                bool bOddLuma, const RowSink& onRow) {
    for (int c = 0; c < 3; ++c) Levels(bands, c, level);
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, bands.bands[0].nHeight - 1);
    Strip& st = *m_pStrip;
    for (int q0 = nFirst; q0 <= nLast; q0 += Strip::CHUNK) {
        const int q1 = std::min(q0 + Strip::CHUNK - 1, nLast);
        for (int c = 0; c < 3; ++c)
            Level0Low(level, m_top[c] + EXT_FRONT, m_bottom[c] + EXT_FRONT, q0, q1, m_nLowWidth[c],
                      st.low[c][0] + EXT_FRONT, EXT_LINE);
        for (int r = q0; r <= q1; ++r) {
            for (int c = 0; c < 3; ++c) {
                const BandInfo& b0 = bands.bands[c];
                st.zero[c] = Level0High(level, b0.pCoef + static_cast<ptrdiff_t>(r) * b0.nWidth, m_nLowWidth[c],
                                        b0.nWidth, HighScale(b0), st.low[c][r - q0], st.high[c]);
            }
            for (int c = 0; c < 3; ++c)
                Level0Synth(level, st.low[c][r - q0], st.high[c], m_nLowWidth[c], bands.bands[c].nWidth, st.zero[c],
                            bOddLuma && c == 0, st.out[c]);
            onRow(r, st.out[0], st.out[1], st.out[2]);
        }
    }
}

void WaveletReconstructor::Run(WaveletFieldBands& bands, uint32_t* pPacked, WaveletSimdLevel level,
                               const std::function<void(int)>& onRow) {
    const int H = bands.bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    constexpr int words = WAVELET_FIELD_WIDTH / 2;
    Rows(bands, level, 0, H - 1, false, [&](int r, const int16_t* y, const int16_t* cb, const int16_t* cr) {
        WaveletPackRow(level, y, cb, cr, words, pPacked + static_cast<ptrdiff_t>(r) * words);
        if (onRow) onRow(r);
    });
}
