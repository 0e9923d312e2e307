#include "video/WaveletBitstream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int kStorageValues = WAVELET_FIELD_WIDTH * WAVELET_PAL_HEIGHT * 2;  // Y plus two half-width planes

// Bits of the coders' first lookup.
constexpr int kLookupBits = 11;
// Most bits an entry on the common path consumes: the window holds at least
// 32 after a refill, so the next index is in it before the refill.
constexpr int kShortBits = 32 - kLookupBits;

// The first delimiter at word d or after it, or the word count: the block's
// end. Four words are looked at a time for one of all ones.
int FindDelimiterSse2(const CFieldBitReader& r, const uint8_t* p, int count, int d) {
    while (d < count) {
#if defined(__SSE2__)
        if (d + 4 <= count) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * static_cast<size_t>(d)));
            const int ones = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_set1_epi32(-1))));
            if (!ones) {
                d += 4;
                continue;
            }
            d += std::countr_zero(static_cast<unsigned>(ones));
        }
#endif
        if (r.IsDelimiter(d)) return d;
        ++d;
    }
    return count;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Sixteen words at a time: most blocks hold no word of all ones at all.
[[gnu::target("avx2")]] int FindDelimiterAvx2(const CFieldBitReader& r, const uint8_t* p, int count, int d) {
    const __m256i ones = _mm256_set1_epi32(-1);
    while (d + 16 <= count) {
        const __m256i* q = reinterpret_cast<const __m256i*>(p + 4 * static_cast<size_t>(d));
        const __m256i a = _mm256_cmpeq_epi32(_mm256_loadu_si256(q), ones);
        const __m256i b = _mm256_cmpeq_epi32(_mm256_loadu_si256(q + 1), ones);
        const unsigned m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(a))) |
                           (static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(b))) << 8);
        if (!m) {
            d += 16;
            continue;
        }
        d += std::countr_zero(m);
        if (r.IsDelimiter(d)) return d;
        ++d;
    }
    return FindDelimiterSse2(r, p, count, d);
}
#endif

int FindDelimiter(const CFieldBitReader& r, const uint8_t* p, int count, int d) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool s_avx2 = __builtin_cpu_supports("avx2");
    if (s_avx2) return FindDelimiterAvx2(r, p, count, d);
#endif
    return FindDelimiterSse2(r, p, count, d);
}

// The reader's rules by absolute bit position, for the per-symbol loops. A
// read fails exactly when it needs a bit of the first word at or after the
// reader's next word that may not be loaded (a delimiter, or past the end):
// that word is found once per block, so reads below it need no checks.
struct FastBits {
    const uint8_t* p;
    int count;
    int64_t limit;  // first bit of the word that may not be loaded
    int limitWord;
    int limitError;
    uint64_t win;  // the next bits, left-aligned (at least 32 valid)
    int avail;
    int next;      // next word to enter the window
    size_t index;  // the top kLookupBits bits of win

    explicit FastBits(const CFieldBitReader& r)
        : FastBits(r, FindDelimiter(r, r.Save().pBytes, r.Save().nWords, r.Save().nNext)) {}
    // d: the first delimiter at the reader's next word or after it.
    FastBits(const CFieldBitReader& r, int d) : p(r.Save().pBytes), count(r.Save().nWords) {
        const CFieldBitReader::State s = r.Save();
        const int64_t pos = 32 * static_cast<int64_t>(s.nNext) - s.nBits;
        limitWord = d;
        limit = 32 * static_cast<int64_t>(d);
        limitError = d < count ? WAVELET_ERR_UNEXPECTED_DELIMITER : WAVELET_ERR_UNEXPECTED_EOF;
        const int i = static_cast<int>(pos >> 5), o = static_cast<int>(pos & 31);
        win = ((static_cast<uint64_t>(W(i)) << 32) | W(i + 1)) << o;
        avail = 64 - o;
        next = i + 2;
        index = static_cast<size_t>(win >> (64 - kLookupBits));
    }
    // The next bit, counted from bit 31 of word 0.
    int64_t Pos() const { return 32 * static_cast<int64_t>(next) - avail; }
    // Back to the word-buffer form: the word holding bit Pos() - 1 is loaded.
    CFieldBitReader::State Save() const {
        const int64_t pos = Pos();
        const int nxt = static_cast<int>((pos + 31) >> 5);
        const int bits = static_cast<int>(32 * static_cast<int64_t>(nxt) - pos);
        return {p, count, nxt, bits ? W(nxt - 1) << (32 - bits) : 0u, bits};
    }

    uint32_t W(int i) const {
        if (i >= count) return 0;
        uint32_t v;
        std::memcpy(&v, p + 4 * static_cast<size_t>(i), 4);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        return v;
    }
    uint32_t Peek16() const { return static_cast<uint32_t>(win >> 48); }
    // Whether n more bits may be consumed.
    bool Has(int n) const { return Pos() + n <= limit; }
    // Consumes n bits (0..kShortBits) known to be there. kInside: the next
    // two words are known to be the field's.
    template <bool kInside = false>
    void Advance(int n) {
        // The next index comes from the shifted window before the refill, so
        // the refill is off its path.
        const uint64_t shifted = win << n;
        index = static_cast<size_t>(shifted >> (64 - kLookupBits));
        win = shifted;
        Refill<kInside>(n);
    }
    // Consumes n bits (0..32) known to be there.
    template <bool kInside = false>
    void AdvanceLong(int n) {
        win <<= n;
        Refill<kInside>(n);
        index = static_cast<size_t>(win >> (64 - kLookupBits));
    }
    template <bool kInside>
    void Refill(int n) {
        avail -= n;
        // Without a branch: a word goes in whenever fewer than 32 bits are
        // left (the load itself is harmless when it is not used).
        const int add = avail < 32;
        if constexpr (kInside) {
            // Words next and next + 1 go in behind the valid bits whether
            // needed or not: what lands below them is the stream's own bits
            // at their own places, so putting them in again changes nothing.
            uint64_t two;
            std::memcpy(&two, p + 4 * static_cast<size_t>(next), 8);
            if constexpr (std::endian::native == std::endian::big) two = __builtin_bswap64(two);
            // Word next in the high half: it comes first.
            win |= ((two << 32) | (two >> 32)) >> avail;
        } else {
            const uint64_t word = W(next);
            win |= (word << ((32 - avail) & 63)) & (0 - static_cast<uint64_t>(add));
        }
        next += add;
        avail += 32 * add;
    }
    int Skip(int n) {
        if (!Has(n)) [[unlikely]]
            return limitError;
        Advance(n);
        return 0;
    }
    int Read(int n, uint32_t& v) {
        v = static_cast<uint32_t>(win >> (64 - n));
        return Skip(n);
    }
};

// A code's table entry: a 32-bit control word and a 64-bit coefficient word.
// Control bits 0-5 are the bits the entry consumes in all (so that the word
// itself can be the shift count). On the common path, where every entry takes
// the same steps, the entry is several short value and run codes settled by
// the looked-up bits, maybe ended by a run escape with its n extra bits v:
// bits 8-15 n (0 without an escape), 16-31 b, so that the entry advances by
// v + b; the coefficient word holds the four coefficients from the current
// position on (values, and zeros for runs: positions past the advance are zero
// still, as the array is cleared before its band). Bit 6 marks an escape and
// bit 15 codes in front of it. Bit 13 sends an entry off that path: a link to
// 2^SUB entries on the next bits when bit 14 is set too, with its first
// entry's index in bits 16-31; a run escape too long for the common path (its
// run is (v + b) mod 65536); a value escape (bit 7; the coefficient word holds
// b1, b2 and a shift s in its bits 0-15, 16-31 and 32-36: the value is v + b1
// when v >> s is 0, else v + b2, as 16 bits); or a code decided symbol by
// symbol (forbidden symbols, and whatever the tables have no room for).
constexpr uint32_t K_ESCAPE = 0x40, K_VALUE = 0x80, K_SLOW = 1u << 13, K_LINK = 1u << 14, K_PREFIX = 1u << 15;

struct LutEntry {
    uint32_t ctl;
    uint64_t coef;
    int reach = 0;  // on the common path: positions it may touch
};

struct EntropyLut {
    static constexpr int BITS = kLookupBits;
    static constexpr int SUB = 16 - BITS;
    static constexpr int LINKS = 48;
    static constexpr int SIZE = (1 << BITS) + (LINKS << SUB);
    // Entry i in parallel arrays, so that the common step loads the parts
    // it needs rather than shifting them out of a word (shifts are its
    // scarce units), and as small as they go: the tables' lines compete with
    // the band's for the first-level cache. Links point past the first
    // 2^BITS.
    uint32_t ctl[SIZE];
    uint32_t coef[SIZE];   // the coefficient word's four as signed bytes, first lowest
    uint16_t adv[SIZE];    // the advance without the extra bits
    uint16_t ext[SIZE];    // the extra bits: lowest bit in the window (0-5), count (8-12)
    uint64_t param[SIZE];  // a value escape's coefficient word (off the common path)
    int maxReach;  // most positions an entry on the common path may touch
};

// What symbol s does in a coder: 0 a value written, 1 a run, 2 an escape, 3
// forbidden; param the value or the run length.
struct SymbolAction {
    int kind;
    int param;
};
SymbolAction ActionOf(int s, bool coder1) {
    if (!coder1) {
        if (s >= 5 && s <= 251 && s != 128) return {0, s - 128};
        if (s >= 252) return {1, s - 251};
        return {2, 0};
    }
    if (s <= 64 && s != 32) return {0, s - 32};
    if (s >= 65 && s <= 123) return {1, s - 64};
    if ((s >= 239 && s <= 250) || s == 254 || s == 255) return {2, 0};
    return {3, 0};
}

// The escape entry of symbol s whose code has len bits, after codes of
// `used` bits that advance by adv (so that those may go in front of it).
LutEntry EscapeEntry(int s, int len, bool coder1, int used = 0, int adv = 0) {
    int n, b1, b2 = 0;
    bool run;
    if (!coder1 && s >= 2 && s <= 4) {
        run = true;
        n = g_RunEscapes0[s - 1].nBits;
        b1 = g_RunEscapes0[s - 2].nBound + 1;
    } else if (!coder1) {
        const int i = s == 0 ? 1 : s == 1 ? 2 : 3;
        const WaveletEscapeRow& row = g_ValueEscapes0[i];
        const WaveletEscapeRow& prev = g_ValueEscapes0[i - 1];
        run = false;
        n = row.nBits;
        // Below the bounds' difference (half of 2^n) the signed difference
        // is negative.
        const int split = row.nBound - prev.nBound;
        b1 = prev.nBound + 1;
        b2 = row.nNegBound - split;
    } else if (s >= 239 && s <= 250) {
        run = true;
        n = g_LongRunEscapes1[251 - s].nBits;
        b1 = g_LongRunEscapes1[250 - s].nBound + 1;
    } else {
        run = false;
        n = s == 254 ? 14 : 10;
        b1 = s == 254 ? 545 : 33;
        b2 = s == 254 ? -16928 : -1056;
    }
    const int total = used + len + n;
    const uint32_t head = static_cast<uint32_t>(total) | K_ESCAPE | (static_cast<uint32_t>(n) << 8);
    if (!run && used) return {K_SLOW, 0};
    if (!run)
        return {head | K_SLOW | K_VALUE, static_cast<uint64_t>(b1 & 0xFFFF) | (static_cast<uint64_t>(b2 & 0xFFFF) << 16) |
                                             (static_cast<uint64_t>(n - 1) << 32)};
    // On the common path the advance needs no reduction to 16 bits.
    const bool common = total <= kShortBits && adv + b1 + (1 << n) - 1 <= 0xFFFF;
    if (!common && used) return {K_SLOW, 0};
    // The band must not end before the escape.
    return {head | (common ? 0 : K_SLOW) | (used ? K_PREFIX : 0) | (static_cast<uint32_t>(adv + b1) << 16), 0,
            common ? std::max(4, adv + 1) : 0};
}

// The entry for 16 bits of which the first `known` are the stream's.
LutEntry EntryFor(const HuffmanDecodeTable& t, bool coder1, uint32_t bits, int known) {
    int used = 0, adv = 0;
    int val[4] = {};
    LutEntry escape{K_SLOW, 0};
    while (used < known) {
        // The code at `used` counts when every completion of the unknown
        // bits gives it (the bisection is monotone in the peeked value).
        const int k = known - used;
        const uint32_t rest = (bits << used) & 0xFFFF, unknown = (1u << (16 - k)) - 1;
        const int a = t.Bisect(rest & ~unknown), b = t.Bisect(rest | unknown);
        const HuffmanDecodeEntry& e = t.entries[a];
        if (a != b || e.nLength > k) break;
        const SymbolAction act = ActionOf(e.nSymbol, coder1);
        if (act.kind >= 2) {
            if (act.kind == 2) escape = EscapeEntry(e.nSymbol, e.nLength, coder1, used, adv);
            break;
        }
        if (act.kind == 0) {
            if (adv >= 4) break;
            val[adv++] = act.param;
        } else {
            if (adv + act.param > 255) break;
            adv += act.param;
        }
        used += e.nLength;
    }
    // The four coefficients in memory order, to be stored as one word.
    int16_t four[4];
    for (int i = 0; i < 4; ++i) four[i] = static_cast<int16_t>(val[i]);
    uint64_t coef;
    std::memcpy(&coef, four, 8);
    if (escape.ctl != K_SLOW) return {escape.ctl, escape.ctl & K_VALUE ? escape.coef : coef, escape.reach};
    if (used == 0) return {K_SLOW, 0};
    // The four stored, and the band must not end before the last code.
    return {static_cast<uint32_t>(used) | (static_cast<uint32_t>(adv) << 16), coef, std::max(4, adv)};
}

EntropyLut BuildLut(int table) {
    EntropyLut lut{};
    const bool coder1 = table != 0;
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    constexpr int sub = EntropyLut::SUB;
    int links = 0;
    lut.maxReach = 4;
    auto put = [&](int i, LutEntry e) {
        lut.ctl[i] = e.ctl;
        int16_t four[4];
        std::memcpy(four, &e.coef, 8);
        lut.coef[i] = 0;
        for (int k = 0; k < 4 && !(e.ctl & K_VALUE); ++k)
            lut.coef[i] |= static_cast<uint32_t>(static_cast<uint8_t>(four[k])) << (8 * k);
        lut.param[i] = e.coef;
        lut.adv[i] = static_cast<uint16_t>(e.ctl >> 16);
        const uint32_t n = (e.ctl >> 8) & 31;
        lut.ext[i] = static_cast<uint16_t>(e.ctl & K_SLOW || !n ? 0 : (64 - (e.ctl & 63)) | (n << 8));
        lut.maxReach = std::max(lut.maxReach, e.reach);
    };
    for (uint32_t top = 0; top < (1u << EntropyLut::BITS); ++top) {
        LutEntry e = EntryFor(t, coder1, top << sub, EntropyLut::BITS);
        const int a = t.Bisect(top << sub);
        if (e.ctl == K_SLOW && t.entries[a].nLength > EntropyLut::BITS && links < EntropyLut::LINKS) {
            // A longer code starts here: all 16 bits decide it.
            const int base = (1 << EntropyLut::BITS) + ((links++) << sub);
            for (uint32_t low = 0; low < (1u << sub); ++low)
                put(base + static_cast<int>(low), EntryFor(t, coder1, (top << sub) | low, 16));
            e = {K_SLOW | K_LINK | (static_cast<uint32_t>(base) << 16), 0};
        }
        put(static_cast<int>(top), e);
    }
    return lut;
}

const EntropyLut& Lut(int table) {
    static const EntropyLut s_luts[3] = {BuildLut(0), BuildLut(1), BuildLut(2)};
    return s_luts[table];
}

// Four signed bytes as coefficients at q.
inline void StoreFour(int16_t* q, uint32_t bytes) {
#if defined(__SSE2__)
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_srai_epi16(_mm_unpacklo_epi8(b, b), 8));
#else
    for (int i = 0; i < 4; ++i) q[i] = static_cast<int8_t>(static_cast<uint8_t>(bytes >> (8 * i)));
#endif
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same in one sign-extending load and a store, for processors with
// SSE4.1 only. In asm, as the loops it goes in are not compiled for it: it
// reads eight bytes, of which the four after the word are still the table's
// (the other arrays follow) and give the half not stored.
inline void StoreFourWide(int16_t* q, const uint32_t* bytes) {
    __m128i c;
    asm("pmovsxbw %1, %0" : "=x"(c) : "m"(*bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q), c);
}
#define QDVR_WAVELET_WIDE 1
#endif

// A common-path entry's extra bits from the window by its ext field. kWide:
// with BMI1's field extraction (in asm, as the loops are not compiled for
// it).
template <bool kWide>
[[gnu::always_inline]] inline uint64_t ExtraOf(uint64_t win, uint32_t ext) {
#if defined(QDVR_WAVELET_WIDE)
    if constexpr (kWide) {
        uint64_t v;
        asm("bextr %2, %1, %0" : "=r"(v) : "r"(win), "r"(static_cast<uint64_t>(ext)));
        return v;
    }
#endif
    return static_cast<uint32_t>(win >> (ext & 63)) & ((1u << (ext >> 8)) - 1);
}

// The extra bits of an entry whose bits are at the top of win (0 for one
// without an escape).
inline uint32_t ExtraBits(uint32_t ctl, uint64_t win) {
    const int total = static_cast<int>(ctl & 63), n = static_cast<int>((ctl >> 8) & 31);
    return static_cast<uint32_t>(win >> (64 - total)) & ((1u << n) - 1);
}

// An escape entry with its extra bits v, touching one position at most.
inline void ApplyEscape(uint32_t ctl, uint64_t coef, uint32_t v, int16_t* a, int& pos) {
    if (ctl & K_VALUE) {
        const uint32_t half = v >> (coef >> 32);
        a[pos++] = static_cast<int16_t>(v + static_cast<uint32_t>(coef >> (16 * half)));
    } else {
        pos += static_cast<int>((v + (ctl >> 16)) & 0xFFFF);
    }
}

// One symbol exactly as the format reads it, for whatever the table loop
// leaves: forbidden symbols, the codes where a band ends, and reads that may
// meet the end of the block's words.
[[gnu::always_inline]] inline int SymbolStep(FastBits& r, const HuffmanDecodeTable& t, bool coder1, int16_t* a, int& pos) {
    const HuffmanDecodeEntry& he = t.entries[t.Lookup(r.Peek16())];
    if (int err = r.Skip(he.nLength)) return err;
    const int s = he.nSymbol;
    const SymbolAction act = ActionOf(s, coder1);
    if (act.kind == 0) {
        a[pos++] = static_cast<int16_t>(act.param);
    } else if (act.kind == 1) {
        pos += act.param;
    } else if (act.kind == 3) {
        return WAVELET_ERR_MODELLER;
    } else {
        const LutEntry e = EscapeEntry(s, he.nLength, coder1);
        uint32_t v;
        if (int err = r.Read(static_cast<int>((e.ctl >> 8) & 31), v)) return err;
        ApplyEscape(e.ctl, e.coef, v, a, pos);
    }
    return 0;
}

// The coder loop while the position is below posEnd and the next word below
// wordEnd: room for any entry, so nothing needs checking. Returns 0 or the
// block error. The reader's state lives in locals here, back in r for the
// rare steps off the common path.
[[gnu::always_inline]] inline int FastLoop(FastBits& r, const EntropyLut& lut, const HuffmanDecodeTable& t, bool coder1,
                                           int16_t* a, int& pos, int posEnd, int wordEnd) {
    if (pos >= posEnd || r.next >= wordEnd) return 0;
    constexpr uint32_t lowMask = (1u << EntropyLut::SUB) - 1;
    const uint32_t* ctls = lut.ctl;
    const uint32_t* coefs = lut.coef;
    // The tables' addresses in registers: an index added to them separately
    // would lengthen every step.
    asm("" : "+r"(ctls), "+r"(coefs));
    ptrdiff_t q = pos;
    const ptrdiff_t qEnd = posEnd;
    const uint8_t* wp = r.p + 4 * static_cast<size_t>(r.next);
    const uint8_t* const wEnd = r.p + 4 * static_cast<size_t>(wordEnd);
    uint64_t win = r.win;
    uint32_t avail = static_cast<uint32_t>(r.avail);
    size_t index = r.index;
    auto save = [&] {
        r.win = win;
        r.avail = static_cast<int>(avail);
        r.next = static_cast<int>((wp - r.p) / 4);
        r.index = index;
        pos = static_cast<int>(q);
    };
    auto load = [&] {
        win = r.win;
        avail = static_cast<uint32_t>(r.avail);
        wp = r.p + 4 * static_cast<size_t>(r.next);
        index = r.index;
        q = pos;
    };
    const uint16_t* advs = lut.adv;
    const uint16_t* exts = lut.ext;
    asm("" : "+r"(advs), "+r"(exts));
    do {
        size_t i = index;
        uint32_t ctl = ctls[i];
        if (ctl & K_SLOW) [[unlikely]] {
            if (ctl & K_LINK) {
                i = (ctl >> 16) + (static_cast<uint32_t>(win >> 48) & lowMask);
                ctl = ctls[i];
            }
            if (ctl & K_SLOW) {
                save();
                if (ctl & K_ESCAPE) {
                    ApplyEscape(ctl, lut.param[i], ExtraBits(ctl, r.win), a, pos);
                    r.AdvanceLong<true>(static_cast<int>(ctl & 63));
                } else if (int err = SymbolStep(r, t, coder1, a, pos)) {
                    return err;
                }
                load();
                continue;
            }
        }
        StoreFour(a + q, coefs[i]);
        const uint32_t len = ctl & 63;
        q += ExtraOf<false>(win, exts[i]);
        q += advs[i];
        // The shift takes the control word whole (only its low six bits
        // count), so that nothing comes between the lookup and the next.
        uint32_t sh = ctl;
        asm("" : "+r"(sh));
        const uint64_t shifted = win << (sh & 63);
        index = static_cast<size_t>(shifted >> (64 - kLookupBits));
        // Words wp and wp + 1 go in behind the valid bits whether needed or
        // not: what lands below them is the stream's own bits at their own
        // places. wp moves on when fewer than 32 bits are left.
        avail -= len;
        uint64_t two;
        std::memcpy(&two, wp, 8);
        if constexpr (std::endian::native == std::endian::big) two = __builtin_bswap64(two);
        win = shifted | (((two << 32) | (two >> 32)) >> avail);
        wp = avail < 32 ? wp + 4 : wp;
        // Plus 32 when below 32: avail is below 64.
        avail |= 32;
    } while (q < qEnd && wp < wEnd);
    save();
    return 0;
}

// The coder loop to the band's end, every step checked against it and the
// block's last bits.
int CheckedLoop(FastBits& r, const EntropyLut& lut, const HuffmanDecodeTable& t, bool coder1, int16_t* a, int& pos,
                int total) {
    constexpr uint32_t lowMask = (1u << EntropyLut::SUB) - 1;
    while (pos < total) {
        size_t i = r.index;
        uint32_t ctl = lut.ctl[i];
        if (ctl & K_LINK) {
            i = (ctl >> 16) + (r.Peek16() & lowMask);
            ctl = lut.ctl[i];
        }
        const int len = static_cast<int>(ctl & 63);
        if (!(ctl & (K_SLOW | K_ESCAPE))) {
            // Whole only when the band does not end before its last code,
            // the four stored stay in the band and its bits are all the
            // block's.
            const int adv = static_cast<int>(ctl >> 16);
            if (pos + std::max(adv, 4) <= total && r.Has(len)) {
                StoreFour(a + pos, lut.coef[i]);
                pos += adv;
                r.AdvanceLong(len);
                continue;
            }
        } else if ((ctl & K_ESCAPE) && !(ctl & K_PREFIX)) {
            if (r.Has(len)) {
                ApplyEscape(ctl, lut.param[i], ExtraBits(ctl, r.win), a, pos);
                r.AdvanceLong(len);
                continue;
            }
        }
        if (int err = SymbolStep(r, t, coder1, a, pos)) return err;
    }
    return 0;
}

// Both coefficient coders through their tables: several short codes at once,
// escapes with their extra bits in one step, the rest symbol by symbol. Most
// of a band goes without checks; its end and the block's last bits with them.
[[gnu::always_inline]] inline int DecodeCoderWith(CFieldBitReader& reader, BandInfo& band, int table) {
    const EntropyLut& lut = Lut(table);
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    const bool coder1 = table != 0;
    FastBits r(reader);
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0;
    // A step starting with next word N consumes bits below 32 N and the
    // refill reads words N and N + 1: below limitWord - 1 both stay in the
    // block.
    int err = FastLoop(r, lut, t, coder1, a, pos, total - lut.maxReach, r.limitWord - 1);
    if (!err) err = CheckedLoop(r, lut, t, coder1, a, pos, total);
    reader.Restore(r.Save());
    return err;
}

int DecodeCoderPlain(CFieldBitReader& reader, BandInfo& band, int table) {
    return DecodeCoderWith(reader, band, table);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same with three-operand shifts and bit clearing: fewer instructions in
// a loop that is as much bound by their number as by its chain.
[[gnu::target("bmi,bmi2")]] int DecodeCoderBmi2(CFieldBitReader& reader, BandInfo& band, int table) {
    return DecodeCoderWith(reader, band, table);
}
#define QDVR_WAVELET_BMI2 1
#endif

int DecodeCoder(CFieldBitReader& reader, BandInfo& band, int table) {
#if defined(QDVR_WAVELET_BMI2)
    static const bool s_bmi2 = __builtin_cpu_supports("bmi2");
    if (s_bmi2) return DecodeCoderBmi2(reader, band, table);
#endif
    return DecodeCoderPlain(reader, band, table);
}

// A block decoded ahead of its turn, from where it starts when every block
// before it ends at its delimiter (which it must, or the field fails there).
struct AheadBlock {
    int start = -1;  // word of its type byte; -1: not decoded ahead
    int err = 0;
    CFieldBitReader::State end{};
};

// One block's coder in progress, for two blocks decoded side by side.
struct Lane {
    FastBits r;
    const EntropyLut* lut;
    const HuffmanDecodeTable* t;
    bool coder1;
    int16_t* a;
    int pos = 0, posEnd, total;
    int k;
    Lane(const CFieldBitReader& reader, int delim, int table, BandInfo& band, int block)
        : r(reader, delim), lut(&Lut(table)), t(&WaveletDecodeTable(table)), coder1(table != 0), a(band.pCoef),
          posEnd(band.nWidth * band.nHeight - lut->maxReach), total(band.nWidth * band.nHeight), k(block) {}
    // Room for any entry, as in FastLoop.
    bool Fast() const { return pos < posEnd && r.next < r.limitWord - 1; }
    // The step FastLoop takes off its common path. Returns 0 or the block
    // error.
    int SlowStep() {
        constexpr uint32_t lowMask = (1u << EntropyLut::SUB) - 1;
        size_t i = r.index;
        uint32_t ctl = lut->ctl[i];
        if (ctl & K_LINK) {
            i = (ctl >> 16) + (r.Peek16() & lowMask);
            ctl = lut->ctl[i];
        }
        if (!(ctl & K_SLOW)) {
            StoreFour(a + pos, lut->coef[i]);
            const int len = static_cast<int>(ctl & 63);
            pos += static_cast<int>(ExtraOf<false>(r.win, lut->ext[i]) + lut->adv[i]);
            r.Advance<true>(len);
            return 0;
        }
        if (ctl & K_ESCAPE) {
            ApplyEscape(ctl, lut->param[i], ExtraBits(ctl, r.win), a, pos);
            r.AdvanceLong<true>(static_cast<int>(ctl & 63));
            return 0;
        }
        return SymbolStep(r, *t, coder1, a, pos);
    }
};

// A lane's reader state in registers for the interleaved loop.
struct LaneRegs {
    const EntropyLut* lut;
    int16_t* q;  // the band's position, as a pointer: a register less
    const int16_t* qEnd;
    const uint8_t* wp;
    const uint8_t* wEnd;
    uint64_t win;
    uint32_t avail;
    size_t index;
    explicit LaneRegs(const Lane& l)
        : lut(l.lut), q(l.a + l.pos), qEnd(l.a + std::max(l.posEnd, 0)), wp(l.r.p + 4 * static_cast<size_t>(l.r.next)),
          wEnd(l.r.p + 4 * static_cast<size_t>(l.r.limitWord - 1)), win(l.r.win),
          avail(static_cast<uint32_t>(l.r.avail)), index(l.r.index) {}
    void Save(Lane& l) const {
        l.r.win = win;
        l.r.avail = static_cast<int>(avail & 63);
        l.r.next = static_cast<int>((wp - l.r.p) / 4);
        l.r.index = index;
        l.pos = static_cast<int>(q - l.a);
    }
    bool Fast() const { return q < qEnd && wp < wEnd; }
    // FastLoop's common step.
    template <bool kWide>
    [[gnu::always_inline]] void Step(uint32_t ctl, size_t i) {
#if defined(QDVR_WAVELET_WIDE)
        if constexpr (kWide)
            StoreFourWide(q, &lut->coef[i]);
        else
#endif
            StoreFour(q, lut->coef[i]);
        q += ExtraOf<kWide>(win, lut->ext[i]) + lut->adv[i];
        const uint64_t shifted = win << (ctl & 63);
        index = static_cast<size_t>(shifted >> (64 - kLookupBits));
        // Only avail's low six bits count (the bits above take what the
        // control word brings), so that it takes the word whole.
        avail -= ctl;
        uint64_t two;
        std::memcpy(&two, wp, 8);
        if constexpr (std::endian::native == std::endian::big) two = __builtin_bswap64(two);
        win = shifted | (((two << 32) | (two >> 32)) >> (avail & 63));
        wp = avail & 32 ? wp : wp + 4;
        // Plus 32 when below 32.
        avail |= 32;
    }
};

// Both lanes' common steps, interleaved: the two chains are independent, so
// each one's table load waits while the other's step goes on. Stops when
// either meets an entry off the common path or leaves its fast range.
template <bool kWide>
[[gnu::always_inline]] inline void PairedRun(Lane& la, Lane& lb) {
    LaneRegs a(la), b(lb);
    constexpr uint32_t lowMask = (1u << EntropyLut::SUB) - 1;
    while (static_cast<int>(a.Fast()) & static_cast<int>(b.Fast())) {
        size_t ia = a.index, ib = b.index;
        uint32_t ca = a.lut->ctl[ia], cb = b.lut->ctl[ib];
        if ((ca | cb) & K_SLOW) [[unlikely]] {
            // Links here: leaving the loop for them costs more than the
            // lookup.
            if (ca & K_LINK) {
                ia = (ca >> 16) + (static_cast<uint32_t>(a.win >> 48) & lowMask);
                ca = a.lut->ctl[ia];
            }
            if (cb & K_LINK) {
                ib = (cb >> 16) + (static_cast<uint32_t>(b.win >> 48) & lowMask);
                cb = b.lut->ctl[ib];
            }
            if ((ca | cb) & K_SLOW) break;
        }
        a.template Step<kWide>(ca, ia);
        b.template Step<kWide>(cb, ib);
    }
    a.Save(la);
    b.Save(lb);
}

// Decodes every coded block whose start the delimiters give, two at a time,
// into ahead[] (the bands cleared first). The reader is left as it was.
template <bool kWide>
[[gnu::always_inline]] inline void DecodeAheadWith(const CFieldBitReader& reader, WaveletFieldBands& out,
                                                   AheadBlock* ahead) {
    const CFieldBitReader::State s0 = reader.Save();
    const uint8_t* p = s0.pBytes;
    const int count = s0.nWords;
    // Block k's start and the delimiter that ends it.
    int starts[WAVELET_BAND_COUNT], delims[WAVELET_BAND_COUNT];
    int n = 0;
    for (int w = s0.nNext; n < WAVELET_BAND_COUNT && w < count && !reader.IsDelimiter(w); ++n) {
        starts[n] = w;
        delims[n] = FindDelimiter(reader, p, count, w + 1);
        if (delims[n] >= count) {
            ++n;
            break;
        }
        w = delims[n] + 1;
    }
    // Longest first (by words), so that the lane left alone at the end has
    // a short block.
    int order[WAVELET_BAND_COUNT];
    for (int k = 0; k < n; ++k) {
        int j = k;
        const int words = delims[k] - starts[k];
        for (; j > 0 && delims[order[j - 1]] - starts[order[j - 1]] < words; --j) order[j] = order[j - 1];
        order[j] = k;
    }
    int next = 0;
    // The next coded block from `next` on, set up in slot; nullptr when none.
    alignas(Lane) unsigned char slots[2][sizeof(Lane)];
    auto start = [&](int slot) -> Lane* {
        for (; next < n; ++next) {
            const int k = order[next];
            const uint32_t word = reader.Word(starts[k]);
            const uint32_t type = word >> 24;
            if (type < 0x81 || type > 0x84) continue;
            const int b = g_WaveletBandOrder[k];
            const int table = type <= 0x82 ? 0 : b % 3 == 0 ? 1 : 2;
            BandInfo& band = out.bands[b];
            std::fill(band.pCoef, band.pCoef + static_cast<ptrdiff_t>(band.nWidth) * band.nHeight, int16_t{0});
            CFieldBitReader at = reader;
            at.Restore({p, count, starts[k] + 1, word << 24, 8});
            ++next;
            return new (slots[slot]) Lane(at, delims[k], table, band, k);
        }
        return nullptr;
    };
    auto finish = [&](Lane* l, int err) {
        if (!err) err = CheckedLoop(l->r, *l->lut, *l->t, l->coder1, l->a, l->pos, l->total);
        ahead[l->k] = {starts[l->k], err, l->r.Save()};
        l->~Lane();
    };
    Lane* la = start(0);
    Lane* lb = la ? start(1) : nullptr;
    while (la && lb) {
        PairedRun<kWide>(*la, *lb);
        for (int s = 0; s < 2; ++s) {
            Lane*& l = s ? lb : la;
            int err = 0;
            if (l->Fast()) {
                if (!(l->lut->ctl[l->r.index] & K_SLOW)) continue;
                err = l->SlowStep();
                if (!err && l->Fast()) continue;
            }
            finish(l, err);
            l = start(s);
            if (!l) break;
        }
    }
    for (Lane* l : {la, lb}) {
        if (!l) continue;
        int err = FastLoop(l->r, *l->lut, *l->t, l->coder1, l->a, l->pos, l->posEnd, l->r.limitWord - 1);
        finish(l, err);
    }
}

void DecodeAheadPlain(const CFieldBitReader& reader, WaveletFieldBands& out, AheadBlock* ahead) {
    DecodeAheadWith<false>(reader, out, ahead);
}

#if defined(QDVR_WAVELET_BMI2)
[[gnu::target("bmi,bmi2,sse4.1")]] void DecodeAheadBmi2(const CFieldBitReader& reader, WaveletFieldBands& out,
                                                         AheadBlock* ahead) {
    DecodeAheadWith<true>(reader, out, ahead);
}
#endif

void DecodeAhead(const CFieldBitReader& reader, WaveletFieldBands& out, AheadBlock* ahead) {
#if defined(QDVR_WAVELET_BMI2)
    static const bool s_bmi2 =
        __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("sse4.1");
    if (s_bmi2) return DecodeAheadBmi2(reader, out, ahead);
#endif
    DecodeAheadPlain(reader, out, ahead);
}

inline int DecodeSymbolRef(CFieldBitReader& r, const HuffmanDecodeTable& t, int& nSymbol) {
    const HuffmanDecodeEntry& e = t.entries[t.Lookup(r.Peek16())];
    nSymbol = e.nSymbol;
    return r.Skip(e.nLength);
}

// The coders as written in the format, symbol by symbol through the word
// reader and the bisection: the reference for the fast loops above.
int ReferenceCoder0(CFieldBitReader& r, const HuffmanDecodeTable& t, BandInfo& band) {
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0;
    while (pos < total) {
        int s;
        if (int e = DecodeSymbolRef(r, t, s)) return e;
        if (s >= 5 && s <= 251 && s != 128) {
            a[pos++] = static_cast<int16_t>(s - 128);
        } else if (s >= 252) {
            pos += s - 251;
        } else if (s >= 2 && s <= 4) {
            const WaveletEscapeRow& row = g_RunEscapes0[s - 1];
            uint32_t v;
            if (int e = r.Read(row.nBits, v)) return e;
            pos += static_cast<int>((v + g_RunEscapes0[s - 2].nBound + 1) & 0xFFFF);
        } else {
            const int i = s == 0 ? 1 : s == 1 ? 2 : 3;
            const WaveletEscapeRow& row = g_ValueEscapes0[i];
            const WaveletEscapeRow& prev = g_ValueEscapes0[i - 1];
            uint32_t v;
            if (int e = r.Read(row.nBits, v)) return e;
            const int t16 = static_cast<int16_t>(static_cast<int>(v) - (row.nBound - prev.nBound));
            const int value = t16 < 0 ? static_cast<int>(v) + prev.nBound + 1 : t16 + row.nNegBound;
            a[pos++] = static_cast<int16_t>(value);
        }
    }
    return 0;
}

int ReferenceCoder1(CFieldBitReader& r, const HuffmanDecodeTable& t, BandInfo& band) {
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0;
    while (pos < total) {
        int s;
        if (int e = DecodeSymbolRef(r, t, s)) return e;
        if (s <= 64 && s != 32) {
            a[pos++] = static_cast<int16_t>(s - 32);
        } else if (s >= 65 && s <= 123) {
            pos += s - 64;
        } else if (s >= 239 && s <= 250) {
            const int i = 251 - s;
            uint32_t v;
            if (int e = r.Read(g_LongRunEscapes1[i].nBits, v)) return e;
            pos += static_cast<int>((v + g_LongRunEscapes1[i - 1].nBound + 1) & 0xFFFF);
        } else if (s == 254) {
            uint32_t v;
            if (int e = r.Read(14, v)) return e;
            a[pos++] = static_cast<int16_t>((v & 0x2000) ? static_cast<int>(v) - 16928 : static_cast<int>(v) + 545);
        } else if (s == 255) {
            uint32_t v;
            if (int e = r.Read(10, v)) return e;
            a[pos++] = static_cast<int16_t>((v & 0x200) ? static_cast<int>(v) - 1056 : static_cast<int>(v) + 33);
        } else {
            return WAVELET_ERR_MODELLER;
        }
    }
    return 0;
}

int ReadHeader(CFieldBitReader& r, WaveletFieldBands& out) {
    if (r.WordCount() == 0) return WAVELET_ERR_UNEXPECTED_EOF + 7;
    if (!r.IsDelimiter(0)) return 6;
    r.ExpectDelimiter();
    uint32_t v;
    if (int e = r.Read(8, v)) return e + 7;
    if (v != 0x40 && v != 0x41) return 6;
    out.nParity = static_cast<int>(v & 1);
    if (int e = r.Read(8, v)) return e + 7;
    if (v != 0) return 6;
    for (uint8_t& b : out.header) {
        if (int e = r.Read(8, v)) return e + 7;
        b = static_cast<uint8_t>(v);
    }
    r.BlockCounter() = -1;
    return 1;
}

}  // namespace

WaveletFieldBands::WaveletFieldBands() : storage(kStorageValues) {
    Layout(true);
}

void WaveletFieldBands::Layout(bool bPalField) {
    bPal = bPalField;
    int16_t* p = storage.data();
    for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
        const WaveletBandShape s = WaveletBandShapeOf(b, bPal);
        BandInfo& bi = bands[b];
        bi.nComponent = s.nComponent;
        bi.nLevel = s.nLevel;
        bi.kind = s.kind;
        bi.nWidth = s.nWidth;
        bi.nHeight = s.nHeight;
        bi.pCoef = p;
        bi.nQuantiser = 0;
        p += s.nWidth * s.nHeight;
    }
    nParity = 0;
    nBytesConsumed = 0;
    nFailedBlock = 0;
}

namespace {

int DecodeBands(const uint8_t* pField, int nBytes, WaveletFieldBands& out, bool bReference) {
    CFieldBitReader r;
    r.Start(pField, pField ? nBytes : 0);
    // Each band is cleared just before its block, while it is about to be
    // written anyway; bands after a failure are cleared at the end.
    auto clear = [&](int k) {
        const BandInfo& bi = out.bands[g_WaveletBandOrder[k]];
        std::fill(bi.pCoef, bi.pCoef + static_cast<ptrdiff_t>(bi.nWidth) * bi.nHeight, int16_t{0});
    };
    int status = ReadHeader(r, out);
    if (status != 1) {
        out.nBytesConsumed = 4 * r.NextWord();
        for (int k = 0; k < WAVELET_BAND_COUNT; ++k) clear(k);
        return status;
    }
    AheadBlock ahead[WAVELET_BAND_COUNT];
    if (!bReference) DecodeAhead(r, out, ahead);
    int err = 0;
    int k = 0;
    for (; k < WAVELET_BAND_COUNT && !err; ++k) {
        BandInfo& band = out.bands[g_WaveletBandOrder[k]];
        const int b = g_WaveletBandOrder[k];
        // Decoded ahead from where the previous block ends: then the block
        // is here, its band written already.
        const bool bAhead = ahead[k].start >= 0 && r.NextWord() == ahead[k].start - (k > 0 ? 1 : 0);
        if (!bAhead) clear(k);
        if (!r.WordsLeft()) {
            err = WAVELET_ERR_UNEXPECTED_EOF;
            break;
        }
        ++r.BlockCounter();
        r.Drop();
        if (r.BlockCounter() > 0 && (err = r.ExpectDelimiter())) break;
        uint32_t type, quant;
        if ((err = r.Read(8, type)) || (err = r.Read(16, quant))) break;
        band.nQuantiser = static_cast<uint16_t>(quant);
        if (bAhead && r.NextWord() == ahead[k].start + 1 && type >= 0x81 && type <= 0x84) {
            r.Restore(ahead[k].end);
            err = ahead[k].err;
            continue;
        }
        if (bAhead) clear(k);
        if (type == 0x8F) {
            if (k < WAVELET_BAND_COUNT - 1) r.SeekDelimiter();
        } else if (type == 0x81 || type == 0x82) {
            err = bReference ? ReferenceCoder0(r, WaveletDecodeTable(0), band) : DecodeCoder(r, band, 0);
        } else if (type == 0x83 || type == 0x84) {
            const int table = b % 3 == 0 ? 1 : 2;
            err = bReference ? ReferenceCoder1(r, WaveletDecodeTable(table), band) : DecodeCoder(r, band, table);
        } else {
            err = WAVELET_ERR_BAD_BLOCK_HEADER;
        }
    }
    for (; k < WAVELET_BAND_COUNT; ++k) clear(k);
    out.nBytesConsumed = 4 * r.NextWord();
    out.nFailedBlock = r.BlockCounter();
    return err ? err + 7 : 1;
}

}  // namespace

int WaveletDecodeBands(const uint8_t* pField, int nBytes, WaveletFieldBands& out) {
    return DecodeBands(pField, nBytes, out, false);
}

int WaveletDecodeBandsReference(const uint8_t* pField, int nBytes, WaveletFieldBands& out) {
    return DecodeBands(pField, nBytes, out, true);
}
