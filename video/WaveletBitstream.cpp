#include "video/WaveletBitstream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kStorageValues = WAVELET_FIELD_WIDTH * WAVELET_PAL_HEIGHT * 2;  // Y plus two half-width planes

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
    int next;  // next word to enter the window
    uint32_t top;  // the top 16 bits of win

    explicit FastBits(const FieldBitReader& r) : p(r.Save().pBytes), count(r.Save().nWords) {
        const FieldBitReader::State s = r.Save();
        pos = 32 * static_cast<int64_t>(s.nNext) - s.nBits;
        int d = s.nNext;
        while (d < count && !r.IsDelimiter(d)) ++d;
        limit = 32 * static_cast<int64_t>(d);
        limitError = d < count ? WAVELET_ERR_UNEXPECTED_DELIMITER : WAVELET_ERR_UNEXPECTED_EOF;
        const int i = static_cast<int>(pos >> 5), o = static_cast<int>(pos & 31);
        win = ((static_cast<uint64_t>(W(i)) << 32) | W(i + 1)) << o;
        avail = 64 - o;
        next = i + 2;
        top = static_cast<uint32_t>(win >> 48);
    }
    // Back to the word-buffer form: the word holding bit pos - 1 is loaded.
    FieldBitReader::State Save() const {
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
    uint32_t Peek16() const { return top; }
    int Skip(int n) {
        if (pos + n > limit) [[unlikely]]
            return limitError;
        pos += n;
        // The next peek comes from the shifted window before the refill
        // (at least 16 bits are left), so the refill is off its path.
        const uint64_t shifted = win << n;
        top = static_cast<uint32_t>(shifted >> 48);
        win = shifted;
        avail -= n;
        // Refill without a branch: a word goes in whenever fewer than 32
        // bits are left (the load itself is harmless when it is not used).
        const int add = avail < 32;
        const uint64_t word = W(next);
        win |= (word << ((32 - avail) & 63)) & (0 - static_cast<uint64_t>(add));
        next += add;
        avail += 32 * add;
        return 0;
    }
    int Read(int n, uint32_t& v) {
        v = static_cast<uint32_t>(win >> (64 - n));
        return Skip(n);
    }
};

// What a symbol does in a coder: write a value, skip a run, an escape that
// reads extra bits, or a forbidden symbol.
enum Action : uint32_t { ACT_VALUE = 0, ACT_RUN = 1, ACT_ESCAPE = 2, ACT_ERROR = 3 };

// Per code set and coder: for each symbol its action and parameter, and a
// lookup on the top bits giving length, action, symbol and parameter at once
// (length 0 where the code is longer: then the bisection decides).
struct CoderLut {
    static constexpr int BITS = 11;
    uint32_t act[256];
    uint32_t fast[1 << BITS];
    // Up to two short value or run codes settled by the top BITS bits:
    // bits 0-3 length 1 (0: none), 4 run flag 1, 5-13 parameter 1 (signed),
    // 14-17 length 2, 18 run flag 2, 19-27 parameter 2 (a run of 0 when the
    // bits hold only one code), 28-31 both lengths together.
    uint32_t pair[1 << BITS];
};

inline uint32_t PairPart(uint32_t entry) {
    const uint32_t len = entry & 31, action = (entry >> 5) & 3;
    const int param = static_cast<int16_t>(entry >> 16);
    return len | ((action == ACT_RUN) << 4) | ((static_cast<uint32_t>(param) & 0x1FF) << 5);
}

// Entry layout: bits 0-4 length, 5-6 action, 8-15 symbol, 16-31 parameter
// (the value written, or the run length).
uint32_t Pack(int len, uint32_t action, int sym, int param) {
    return static_cast<uint32_t>(len) | (action << 5) | (static_cast<uint32_t>(sym) << 8) |
           (static_cast<uint32_t>(static_cast<uint16_t>(param)) << 16);
}

uint32_t Coder0Action(int s) {
    if (s >= 5 && s <= 251 && s != 128) return Pack(0, ACT_VALUE, s, s - 128);
    if (s >= 252) return Pack(0, ACT_RUN, s, s - 251);
    return Pack(0, ACT_ESCAPE, s, 0);
}

uint32_t Coder1Action(int s) {
    if (s <= 64 && s != 32) return Pack(0, ACT_VALUE, s, s - 32);
    if (s >= 65 && s <= 123) return Pack(0, ACT_RUN, s, s - 64);
    if ((s >= 239 && s <= 250) || s == 254 || s == 255) return Pack(0, ACT_ESCAPE, s, 0);
    return Pack(0, ACT_ERROR, s, 0);
}

CoderLut BuildLut(int table, bool coder1) {
    CoderLut lut{};
    for (int s = 0; s < 256; ++s) lut.act[s] = coder1 ? Coder1Action(s) : Coder0Action(s);
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    constexpr int low = 16 - CoderLut::BITS;
    for (uint32_t top = 0; top < (1u << CoderLut::BITS); ++top) {
        const int a = t.Bisect(top << low);
        const int b = t.Bisect((top << low) | ((1u << low) - 1));
        const HuffmanDecodeEntry& e = t.entries[a];
        lut.fast[top] = (a == b && e.nLength <= CoderLut::BITS) ? (lut.act[e.nSymbol] | e.nLength) : 0;
    }
    auto settled = [&](uint32_t bits, int known) -> uint32_t {
        // The entry of the code at the top of `bits` (16-bit aligned) when the
        // first `known` bits decide it and it is a value or a run, else 0.
        const uint32_t unknown = (1u << (16 - known)) - 1;
        const int a = t.Bisect(bits & ~unknown), b = t.Bisect(bits | unknown);
        if (a != b || t.entries[a].nLength > known) return 0;
        const uint32_t entry = lut.act[t.entries[a].nSymbol] | t.entries[a].nLength;
        return ((entry >> 5) & 3) <= ACT_RUN ? entry : 0;
    };
    for (uint32_t top = 0; top < (1u << CoderLut::BITS); ++top) {
        const uint32_t first = settled(top << low, CoderLut::BITS);
        if (!first) {
            lut.pair[top] = 0;
            continue;
        }
        const int len1 = static_cast<int>(first & 31);
        const uint32_t second =
            len1 < CoderLut::BITS ? settled((top << (low + len1)) & 0xFFFF, CoderLut::BITS - len1) : 0;
        // No second code: a run of 0 with no bits, which changes nothing.
        const uint32_t len2 = second ? (second & 31) : 0;
        lut.pair[top] = PairPart(first) | ((second ? PairPart(second) : 1u << 4) << 14) | ((static_cast<uint32_t>(len1) + len2) << 28);
    }
    return lut;
}

const CoderLut& Lut(int which) {
    static const CoderLut s_luts[3] = {BuildLut(0, false), BuildLut(1, true), BuildLut(2, true)};
    return s_luts[which];
}

// The one or two codes of a pair entry written and consumed. The second one
// is dropped when the first ends the band.
inline int PairStep(FastBits& r, uint32_t pr, int16_t* a, int& pos, int total) {
    const bool run1 = (pr >> 4) & 1;
    const int p1 = static_cast<int>(static_cast<int32_t>(pr << 18) >> 23);
    a[pos] = run1 ? int16_t{0} : static_cast<int16_t>(p1);
    pos += run1 ? p1 : 1;
    if (pos >= total) [[unlikely]]
        return r.Skip(static_cast<int>(pr & 15));
    const uint32_t pr2 = pr >> 14;
    const bool run2 = (pr2 >> 4) & 1;
    const int p2 = static_cast<int>(static_cast<int32_t>(pr2 << 18) >> 23);
    a[pos] = run2 ? int16_t{0} : static_cast<int16_t>(p2);
    pos += run2 ? p2 : 1;
    return r.Skip(static_cast<int>(pr >> 28));
}

// The symbol at the reader, consumed: its packed entry (with length).
inline int NextSymbol(FastBits& r, const CoderLut& lut, const HuffmanDecodeTable& t, uint32_t& entry) {
    const uint32_t peek = r.Peek16();
    entry = lut.fast[peek >> (16 - CoderLut::BITS)];
    if (entry == 0) {
        const HuffmanDecodeEntry& e = t.entries[t.Bisect(peek)];
        entry = lut.act[e.nSymbol] | e.nLength;
    }
    return r.Skip(static_cast<int>(entry & 31));
}

// Coefficient coder 0: direct values -123..123, short runs, escapes.
int DecodeCoder0(FieldBitReader& reader, BandInfo& band) {
    const CoderLut& lut = Lut(0);
    const HuffmanDecodeTable& t = WaveletDecodeTable(0);
    FastBits r(reader);
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0, err = 0;
    while (pos < total) {
        {
            // Fast path: one or two short value or run codes at once.
            const uint32_t pr = lut.pair[r.Peek16() >> (16 - CoderLut::BITS)];
            if (pr) {
                if ((err = PairStep(r, pr, a, pos, total))) break;
                continue;
            }
        }
        uint32_t e;
        if ((err = NextSymbol(r, lut, t, e))) break;
        const uint32_t action = (e >> 5) & 3;
        if (action <= ACT_RUN) {
            // A run's first position is zero already: store 0 there, so both
            // kinds go without a branch.
            const bool run = action == ACT_RUN;
            a[pos] = run ? int16_t{0} : static_cast<int16_t>(e >> 16);
            pos += run ? static_cast<int>(e >> 16) : 1;
        } else {
            const int s = static_cast<int>((e >> 8) & 0xFF);
            uint32_t v;
            if (s >= 2 && s <= 4) {
                if ((err = r.Read(g_RunEscapes0[s - 1].nBits, v))) break;
                pos += static_cast<int>((v + g_RunEscapes0[s - 2].nBound + 1) & 0xFFFF);
            } else {
                const int i = s == 0 ? 1 : s == 1 ? 2 : 3;
                const WaveletEscapeRow& row = g_ValueEscapes0[i];
                const WaveletEscapeRow& prev = g_ValueEscapes0[i - 1];
                if ((err = r.Read(row.nBits, v))) break;
                const int t16 = static_cast<int16_t>(static_cast<int>(v) - (row.nBound - prev.nBound));
                const int value = t16 < 0 ? static_cast<int>(v) + prev.nBound + 1 : t16 + row.nNegBound;
                a[pos++] = static_cast<int16_t>(value);
            }
        }
    }
    reader.Restore(r.Save());
    return err;
}

// Coefficient coder 1, the modeller: small values, runs up to 59, long runs
// and two value escapes.
int DecodeCoder1(FieldBitReader& reader, BandInfo& band, int table) {
    const CoderLut& lut = Lut(table);
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    FastBits r(reader);
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0, err = 0;
    while (pos < total) {
        {
            // Fast path: one or two short value or run codes at once.
            const uint32_t pr = lut.pair[r.Peek16() >> (16 - CoderLut::BITS)];
            if (pr) {
                if ((err = PairStep(r, pr, a, pos, total))) break;
                continue;
            }
        }
        uint32_t e;
        if ((err = NextSymbol(r, lut, t, e))) break;
        const uint32_t action = (e >> 5) & 3;
        if (action <= ACT_RUN) {
            const bool run = action == ACT_RUN;
            a[pos] = run ? int16_t{0} : static_cast<int16_t>(e >> 16);
            pos += run ? static_cast<int>(e >> 16) : 1;
        } else if (action == ACT_ERROR) {
            err = WAVELET_ERR_MODELLER;
            break;
        } else {
            const int s = static_cast<int>((e >> 8) & 0xFF);
            uint32_t v;
            if (s == 254) {
                if ((err = r.Read(14, v))) break;
                a[pos++] =
                    static_cast<int16_t>((v & 0x2000) ? static_cast<int>(v) - 16928 : static_cast<int>(v) + 545);
            } else if (s == 255) {
                if ((err = r.Read(10, v))) break;
                a[pos++] = static_cast<int16_t>((v & 0x200) ? static_cast<int>(v) - 1056 : static_cast<int>(v) + 33);
            } else {
                const int i = 251 - s;
                if ((err = r.Read(g_LongRunEscapes1[i].nBits, v))) break;
                pos += static_cast<int>((v + g_LongRunEscapes1[i - 1].nBound + 1) & 0xFFFF);
            }
        }
    }
    reader.Restore(r.Save());
    return err;
}

inline int DecodeSymbolRef(FieldBitReader& r, const HuffmanDecodeTable& t, int& nSymbol) {
    const HuffmanDecodeEntry& e = t.entries[t.Lookup(r.Peek16())];
    nSymbol = e.nSymbol;
    return r.Skip(e.nLength);
}

// The coders as written in the format, symbol by symbol through the word
// reader and the bisection: the reference for the fast loops above.
int ReferenceCoder0(FieldBitReader& r, const HuffmanDecodeTable& t, BandInfo& band) {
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

int ReferenceCoder1(FieldBitReader& r, const HuffmanDecodeTable& t, BandInfo& band) {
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

int ReadHeader(FieldBitReader& r, WaveletFieldBands& out) {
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
    FieldBitReader r;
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
            err = bReference ? ReferenceCoder0(r, WaveletDecodeTable(0), band) : DecodeCoder0(r, band);
        } else if (type == 0x83 || type == 0x84) {
            const int table = b % 3 == 0 ? 1 : 2;
            err = bReference ? ReferenceCoder1(r, WaveletDecodeTable(table), band) : DecodeCoder1(r, band, table);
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
