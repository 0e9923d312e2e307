#include "video/WaveletBitstream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kStorageValues = WAVELET_FIELD_WIDTH * WAVELET_PAL_HEIGHT * 2;  // Y plus two half-width planes

// Bits of the coders' first lookup.
constexpr int kLookupBits = 11;

// The reader's rules by absolute bit position, for the per-symbol loops. A
// read fails exactly when it needs a bit of the first word at or after the
// reader's next word that may not be loaded (a delimiter, or past the end):
// that word is found once per block, so reads below it need no checks.
struct FastBits {
    const uint8_t* p;
    int count;
    int64_t pos;    // next bit, counted from bit 31 of word 0
    int64_t limit;  // first bit of the word that may not be loaded
    int limitError;
    uint64_t win;  // bits from pos on, left-aligned (at least 32 valid)
    int avail;
    int next;      // next word to enter the window
    uint32_t index;  // the top kLookupBits bits of win

    explicit FastBits(const CFieldBitReader& r) : p(r.Save().pBytes), count(r.Save().nWords) {
        const CFieldBitReader::State s = r.Save();
        pos = 32 * static_cast<int64_t>(s.nNext) - s.nBits;
        int d = s.nNext;
        while (d < count && !r.IsDelimiter(d)) ++d;
        limit = 32 * static_cast<int64_t>(d);
        limitError = d < count ? WAVELET_ERR_UNEXPECTED_DELIMITER : WAVELET_ERR_UNEXPECTED_EOF;
        const int i = static_cast<int>(pos >> 5), o = static_cast<int>(pos & 31);
        win = ((static_cast<uint64_t>(W(i)) << 32) | W(i + 1)) << o;
        avail = 64 - o;
        next = i + 2;
        index = static_cast<uint32_t>(win >> (64 - kLookupBits));
    }
    // Back to the word-buffer form: the word holding bit pos - 1 is loaded.
    CFieldBitReader::State Save() const {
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
    uint32_t Index() const { return index; }
    // Whether n more bits may be consumed.
    bool Has(int n) const { return pos + n <= limit; }
    // Consumes n bits (0..16) known to be there. kInside: the next word is
    // known to be one of the field's.
    template <bool kInside = false>
    void Advance(int n) {
        pos += n;
        // The next peek comes from the shifted window before the refill
        // (at least 16 bits are left), so the refill is off its path.
        const uint64_t shifted = win << n;
        index = static_cast<uint32_t>(shifted >> (64 - kLookupBits));
        win = shifted;
        Refill<kInside>(n);
    }
    // Consumes n bits (0..32) known to be there.
    template <bool kInside = false>
    void AdvanceLong(int n) {
        pos += n;
        win <<= n;
        Refill<kInside>(n);
        index = static_cast<uint32_t>(win >> (64 - kLookupBits));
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

// A code's table entry, 64 bits: bits 0-5 a length (so that the entry itself
// can be the shift count), bit 6 or 7 its kind, or bit 8 alone for a link:
// - several short value and run codes settled by the looked-up bits, done at
//   once (bit 6): bits 0-5 their total length, 8-15 the positions they advance,
//   16-23 the positions they touch (at least the four written), and from bit
//   32 the four coefficients from the current position on as signed bytes
//   (values, and zeros for runs: positions past the advance are zero still,
//   as the array is cleared before its band);
// - one escape code (bit 7): bits 0-5 its length, 8-12 the extra bits n, 13 set for
//   a run; with v the extra bits a run advances by (v + b1) mod 65536 and a
//   value is v + b1 when v is below the split, else v + b2 (as 16 bits):
//   bits 16-31 the split, 32-47 b1, 48-63 b2;
// - a link to 32 entries on the next five bits, for the longer codes: bit 8,
//   and its first entry's index in bits 16-31;
// - 0: decided symbol by symbol (forbidden symbols, and whatever the tables
//   have no room for).
constexpr uint64_t K_MULTI = 0x40, K_ESCAPE = 0x80, K_LINK = 0x100, K_ESCAPE_RUN = 1u << 13;

struct EntropyLut {
    static constexpr int BITS = kLookupBits;
    static constexpr int SUB = 16 - BITS;
    static constexpr int LINKS = 48;
    uint64_t first[1 << BITS];
    uint64_t second[LINKS << SUB];
    int maxReach;  // most positions a multi-code entry touches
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

uint64_t EscapeEntry(int s, int len, bool coder1) {
    int n, split = 0, b1, b2 = 0;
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
        split = row.nBound - prev.nBound;  // below it the signed difference is negative
        b1 = prev.nBound + 1;
        b2 = row.nNegBound - split;
    } else if (s >= 239 && s <= 250) {
        run = true;
        n = g_LongRunEscapes1[251 - s].nBits;
        b1 = g_LongRunEscapes1[250 - s].nBound + 1;
    } else {
        run = false;
        n = s == 254 ? 14 : 10;
        split = 1 << (n - 1);
        b1 = s == 254 ? 545 : 33;
        b2 = s == 254 ? -16928 : -1056;
    }
    return static_cast<uint64_t>(len) | K_ESCAPE | (static_cast<uint64_t>(n) << 8) | (run ? K_ESCAPE_RUN : 0) |
           (static_cast<uint64_t>(split & 0xFFFF) << 16) | (static_cast<uint64_t>(b1 & 0xFFFF) << 32) |
           (static_cast<uint64_t>(b2 & 0xFFFF) << 48);
}

// The entry for 16 bits of which the first `known` are the stream's.
uint64_t EntryFor(const HuffmanDecodeTable& t, bool coder1, uint32_t bits, int known) {
    int used = 0, adv = 0;
    int val[4] = {};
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
            if (used == 0 && act.kind == 2) return EscapeEntry(e.nSymbol, e.nLength, coder1);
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
    if (used == 0) return 0;
    uint64_t entry = static_cast<uint64_t>(used) | K_MULTI | (static_cast<uint64_t>(adv) << 8) |
                     (static_cast<uint64_t>(std::max(adv, 4)) << 16);
    for (int i = 0; i < 4; ++i) entry |= static_cast<uint64_t>(val[i] & 0xFF) << (32 + 8 * i);
    return entry;
}

EntropyLut BuildLut(int table) {
    EntropyLut lut{};
    const bool coder1 = table != 0;
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    constexpr int sub = EntropyLut::SUB;
    int links = 0;
    for (uint32_t top = 0; top < (1u << EntropyLut::BITS); ++top) {
        uint64_t e = EntryFor(t, coder1, top << sub, EntropyLut::BITS);
        const int a = t.Bisect(top << sub);
        if (e == 0 && t.entries[a].nLength > EntropyLut::BITS && links < EntropyLut::LINKS) {
            // A longer code starts here: all 16 bits decide it.
            const int base = (links++) << sub;
            for (uint32_t low = 0; low < (1u << sub); ++low)
                lut.second[base + low] = EntryFor(t, coder1, (top << sub) | low, 16);
            e = K_LINK | (static_cast<uint64_t>(base) << 16);
        }
        lut.first[top] = e;
    }
    lut.maxReach = 4;
    for (uint64_t e : lut.first)
        if (e & K_MULTI) lut.maxReach = std::max(lut.maxReach, static_cast<int>((e >> 16) & 255));
    for (uint64_t e : lut.second)
        if (e & K_MULTI) lut.maxReach = std::max(lut.maxReach, static_cast<int>((e >> 16) & 255));
    return lut;
}

const EntropyLut& Lut(int table) {
    static const EntropyLut s_luts[3] = {BuildLut(0), BuildLut(1), BuildLut(2)};
    return s_luts[table];
}

// The four signed bytes of a multi-code entry as coefficients at q.
inline void StoreFour(int16_t* q, uint64_t e) {
#if defined(__SSE2__)
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(e >> 32));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_srai_epi16(_mm_unpacklo_epi8(b, b), 8));
#else
    for (int i = 0; i < 4; ++i) q[i] = static_cast<int8_t>(static_cast<uint8_t>(e >> (32 + 8 * i)));
#endif
}

// An escape entry with its extra bits v: a run skipped, or one value written.
[[gnu::always_inline]] inline void ApplyEscape(uint64_t e, uint32_t v, int16_t* a, int& pos) {
    const uint32_t b1 = static_cast<uint32_t>(e >> 32) & 0xFFFF;
    if (e & K_ESCAPE_RUN) {
        pos += static_cast<int>((v + b1) & 0xFFFF);
    } else {
        const uint32_t split = static_cast<uint32_t>(e >> 16) & 0xFFFF;
        a[pos++] = static_cast<int16_t>(v < split ? v + b1 : v + static_cast<uint32_t>(e >> 48));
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
        const uint64_t e = EscapeEntry(s, he.nLength, coder1);
        uint32_t v;
        if (int err = r.Read(static_cast<int>((e >> 8) & 31), v)) return err;
        ApplyEscape(e, v, a, pos);
    }
    return 0;
}

// The coder loop until the band ends or, without kChecked, until its
// position or bits come near their ends (pos below posEnd and bits below
// bitEnd leave room for any entry: nothing needs checking). Returns 0 or the
// block error.
template <bool kChecked>
[[gnu::always_inline]] inline int CoderLoop(FastBits& r, const EntropyLut& lut, const HuffmanDecodeTable& t, bool coder1,
                                            int16_t* a, int& pos, int total, int posEnd, int64_t bitEnd) {
    constexpr uint32_t lowMask = (1u << EntropyLut::SUB) - 1;
    const uint64_t* first = lut.first;
    const uint64_t* second = lut.second;
    while (kChecked ? pos < total : (pos < posEnd && r.pos < bitEnd)) {
        uint64_t e = first[r.Index()];
        if (!(e & (K_MULTI | K_ESCAPE)) && e) [[unlikely]]
            e = second[(e >> 16) + (r.Peek16() & lowMask)];
        if (e & K_MULTI) [[likely]] {
            const int len = static_cast<int>(e & 63), reach = static_cast<int>((e >> 16) & 255);
            // Whole only when the band does not end before its last code,
            // the four stored stay in the band and its bits are all the
            // block's.
            if (!kChecked || (pos + reach <= total && r.Has(len))) [[likely]] {
                StoreFour(a + pos, e);
                pos += static_cast<int>((e >> 8) & 255);
                r.template Advance<!kChecked>(len);
                continue;
            }
        } else if (e & K_ESCAPE) {
            const int len = static_cast<int>(e & 63), n = static_cast<int>((e >> 8) & 31);
            if (!kChecked || r.Has(len + n)) [[likely]] {
                const uint32_t v = static_cast<uint32_t>((r.win << len) >> (64 - n));
                ApplyEscape(e, v, a, pos);
                r.template AdvanceLong<!kChecked>(len + n);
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
int DecodeCoder(CFieldBitReader& reader, BandInfo& band, int table) {
    const EntropyLut& lut = Lut(table);
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    const bool coder1 = table != 0;
    FastBits r(reader);
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0;
    // An entry consumes at most 32 bits and the refill reads the two words
    // at most 64 bits ahead: 160 bits short of the limit every word read is
    // below it.
    int err = CoderLoop<false>(r, lut, t, coder1, a, pos, total, total - lut.maxReach, r.limit - 160);
    if (!err) err = CoderLoop<true>(r, lut, t, coder1, a, pos, total, total, r.limit);
    reader.Restore(r.Save());
    return err;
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
    int err = 0;
    int k = 0;
    for (; k < WAVELET_BAND_COUNT && !err; ++k) {
        BandInfo& band = out.bands[g_WaveletBandOrder[k]];
        const int b = g_WaveletBandOrder[k];
        clear(k);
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
