// The table-driven coder loops against the symbol-by-symbol reference where
// their shortcuts could go wrong: every escape, several codes looked up at
// once, and long codes, each met at the end of a band and cut by the block's
// delimiter or by the end of the field at every bit; and random bits.
#include <gtest/gtest.h>

#include <random>

#include "tests/video/WaveletTestUtil.h"
#include "video/WaveletBitstream.h"

namespace {

struct Code {
    int symbol;
    uint32_t extra = 0;
    int bits = 0;
};

// Codes and extra bits as one bit string, most significant first.
struct BitString {
    std::vector<bool> bits;
    void Put(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back(((v >> i) & 1u) != 0);
    }
    void PutCode(int table, const Code& c) {
        const HuffmanDecodeTable& t = WaveletDecodeTable(table);
        for (int i = 0; i < t.nEntries; ++i)
            if (t.entries[i].nSymbol == c.symbol) {
                Put(t.entries[i].nCode >> (16 - t.entries[i].nLength), t.entries[i].nLength);
                Put(c.extra, c.bits);
                return;
            }
        ADD_FAILURE() << "no symbol " << c.symbol << " in table " << table;
    }
};

// Codes for a zero run of exactly n.
void PutRun(BitString& s, int table, int n) {
    while (n > 0) {
        if (table == 0) {
            if (n >= 277) {
                const int r = std::min(n, 4372);
                s.PutCode(0, {4, static_cast<uint32_t>(r - 277), 12});
                n -= r;
            } else if (n >= 21) {
                s.PutCode(0, {3, static_cast<uint32_t>(n - 21), 8});
                n = 0;
            } else if (n >= 5) {
                s.PutCode(0, {2, static_cast<uint32_t>(n - 5), 4});
                n = 0;
            } else {
                s.PutCode(0, {251 + n});
                n = 0;
            }
        } else if (n >= 60) {
            int i = 1;
            while (i < 12 && n > g_LongRunEscapes1[i].nBound) ++i;
            const int r = std::min(n, 65535);
            s.PutCode(table, {g_LongRunEscapes1[i].nSymbol, static_cast<uint32_t>(r - g_LongRunEscapes1[i - 1].nBound - 1),
                          g_LongRunEscapes1[i].nBits});
            n -= r;
        } else {
            s.PutCode(table, {64 + n});
            n = 0;
        }
    }
}

// A PAL field whose block k is coded with `type` and holds the first `cut`
// bits of `s` (then zero bits to the word's end); every other block empty.
// With bLast the field ends after that block instead.
std::vector<uint8_t> FieldWith(int k, uint32_t type, const BitString& s, size_t cut, bool bLast = false) {
    WaveletBitWriter w = FieldHeader();
    EmptyBlocks(w, 0, k);
    if (k > 0) w.PutWord(0xFFFFFFFFu);
    w.Put(type, 8);
    w.Put(0x1234, 16);
    for (size_t i = 0; i < cut && i < s.bits.size(); ++i) w.Put(s.bits[i] ? 1u : 0u, 1);
    w.Pad();
    if (!bLast) EmptyBlocks(w, k + 1, 42);
    return w.Bytes();
}

// Both decoders on the bytes; everything they leave must be the same, on
// failure too. Returns the status.
int Same(const std::vector<uint8_t>& bytes, const char* what) {
    static WaveletFieldBands fast, ref;  // reused: they are large
    fast.Layout(true);
    ref.Layout(true);
    const int n = static_cast<int>(bytes.size());
    const int status = WaveletDecodeBands(bytes.data(), n, fast);
    EXPECT_EQ(WaveletDecodeBandsReference(bytes.data(), n, ref), status) << what;
    EXPECT_EQ(fast.nBytesConsumed, ref.nBytesConsumed) << what;
    EXPECT_EQ(fast.nFailedBlock, ref.nFailedBlock) << what;
    EXPECT_TRUE(fast.storage == ref.storage) << what;
    for (int b = 0; b < WAVELET_BAND_COUNT; ++b) EXPECT_EQ(fast.bands[b].nQuantiser, ref.bands[b].nQuantiser) << what;
    return status;
}

struct Coder {
    const char* name;
    int k;          // block in coding order
    uint32_t type;  // block type
    int table;
};
// Block 41 is band 3 (luma), the field's last block; block 0 band 6 (luma);
// block 4 band 19 (Cb). Bands 4 and 20, next to 3 and 19 in the storage, are
// decoded before them, so a write past a band's end would stay to be seen.
const Coder kCoders[] = {{"coder 0", 41, 0x81, 0}, {"coder 1 luma", 0, 0x83, 1}, {"coder 1 chroma", 4, 0x84, 2}};

// Every escape of the coder at its edges, a forbidden symbol, and a few
// short codes that the tables take several at a time.
std::vector<Code> Escapes(int table) {
    if (table == 0)
        return {{0, 0, 8},       {0, 255, 8},     {1, 0, 12},  {1, 4095, 12}, {128, 32767, 16}, {128, 65535, 16},
                {2, 0, 4},       {2, 15, 4},      {3, 255, 8}, {4, 4095, 12}, {252},            {255},
                {5},             {251}};
    std::vector<Code> c;
    for (int i : {1, 6, 11, 12}) {
        // Long runs of 1, 6, 14 and 16 extra bits, shortest and longest.
        const WaveletEscapeRow& row = g_LongRunEscapes1[i];
        c.push_back({row.nSymbol, 0, row.nBits});
        c.push_back({row.nSymbol, (1u << row.nBits) - 1, row.nBits});
    }
    for (const Code& v : std::vector<Code>{{254, 0x1FFF, 14}, {254, 0x2000, 14}, {255, 0x1FF, 10}, {255, 0x200, 10},
                                           {0}, {64}, {123}, {253}})
        c.push_back(v);
    return c;
}

}  // namespace

TEST(WaveletEntropyPaths, EscapesAtBandEndsAndCutAtEveryBit) {
    for (const Coder& coder : kCoders) {
        const WaveletBandShape shape = WaveletBandShapeOf(g_WaveletBandOrder[coder.k], true);
        const int total = shape.nWidth * shape.nHeight;
        for (const Code& esc : Escapes(coder.table)) {
            // Left before the band's end: the escape ends it (a value meets
            // it exactly) or leaves some for the codes after it.
            for (int left : {1, 70}) {
                BitString s;
                PutRun(s, coder.table, total - left);
                const size_t start = s.bits.size();
                s.PutCode(coder.table, esc);
                // Values and short runs after it, several to a lookup.
                for (int i = 0; i < 6; ++i) s.PutCode(coder.table, {coder.table == 0 ? 127 + (i & 1) * 2 : 31 + (i & 1) * 2});
                s.PutCode(coder.table, {coder.table == 0 ? 253 : 66});
                PutRun(s, coder.table, 70);
                const std::string what = std::string(coder.name) + " symbol " + std::to_string(esc.symbol) + " extra " +
                                         std::to_string(esc.extra) + " left " + std::to_string(left);
                // Whole, then cut at every bit around the escape, in front of
                // a delimiter and (at the band's end) at the end of the field.
                Same(FieldWith(coder.k, coder.type, s, s.bits.size()), what.c_str());
                BitString code;
                code.PutCode(coder.table, esc);
                const size_t end = std::min(s.bits.size(), start + code.bits.size() + 8);
                for (size_t cut = start - 4; cut <= end; ++cut) {
                    Same(FieldWith(coder.k, coder.type, s, cut), (what + " cut " + std::to_string(cut)).c_str());
                    if (left == 1)
                        Same(FieldWith(coder.k, coder.type, s, cut, true),
                             (what + " last cut " + std::to_string(cut)).c_str());
                }
            }
        }
    }
}

TEST(WaveletEntropyPaths, StatusesOfEscapesMetAtTheEdges) {
    // A few of the cases above with the outcome the format gives.
    const WaveletBandShape shape = WaveletBandShapeOf(6, true);
    const int total = shape.nWidth * shape.nHeight;
    struct Case {
        const char* name;
        int table;
        Code esc;
        int left;
        bool bCutExtra;  // the escape's extra bits run into the delimiter
        int status;
    };
    const Case cases[] = {
        {"value escape writes the last position", 0, {128, 32767, 16}, 1, false, 1},
        {"run escape ends the band early", 0, {4, 4095, 12}, 3, false, 1},
        {"long run ends the band", 1, {239, 47045, 16}, 5, false, 1},
        {"value escape cut by the delimiter", 0, {1, 2047, 12}, 1, true, 9},
        {"long run cut by the delimiter", 1, {240, 0x3FFF, 14}, 2, true, 9},
        {"modeller escape cut by the delimiter", 1, {254, 0x1FFF, 14}, 1, true, 9},
    };
    for (const Case& c : cases) {
        // Short codes of 2 and 3 bits in front of the zeros so that, when
        // asked for, the escape's code ends a word and its extra bits would
        // come from the next one (the block starts at a word with 24 bits of
        // type and quantiser).
        BitString code;
        code.PutCode(c.table, {c.esc.symbol});
        BitString s;
        bool aligned = !c.bCutExtra;
        for (int twos = 0; twos < 16 && !aligned; ++twos)
            for (int threes = 0; threes < 2 && !aligned; ++threes) {
                s = BitString();
                for (int i = 0; i < twos; ++i) s.PutCode(c.table, {c.table == 0 ? 127 : 33});
                for (int i = 0; i < threes; ++i) s.PutCode(c.table, {c.table == 0 ? 252 : 65});
                PutRun(s, c.table, total - c.left - twos - threes);
                aligned = (24 + s.bits.size() + code.bits.size()) % 32 == 0;
            }
        if (!c.bCutExtra) PutRun(s, c.table, total - c.left);
        ASSERT_TRUE(aligned) << c.name;
        s.PutCode(c.table, c.esc);
        const size_t cut = c.bCutExtra ? s.bits.size() - static_cast<size_t>(c.esc.bits) : s.bits.size();
        const std::vector<uint8_t> f = FieldWith(0, c.table == 0 ? 0x82 : 0x84, s, cut);
        EXPECT_EQ(Same(f, c.name), c.status) << c.name;
    }
}

TEST(WaveletEntropyPaths, RandomBitsMatchTheReference) {
    // Random codes hit every table entry, long codes and the forbidden
    // symbols; stray all-ones words and short blocks hit the limits.
    std::mt19937 rng(77);
    for (int iter = 0; iter < 600; ++iter) {
        const Coder& coder = kCoders[iter % 3];
        BitString s;
        const int words = 1 + static_cast<int>(rng() % 200);
        for (int i = 0; i < words; ++i) {
            const uint32_t w = rng() % 40 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rng());
            s.Put(w, 32);
        }
        // Runs first in some: the random part then meets the band's end.
        if (iter % 2) {
            BitString runs;
            const WaveletBandShape shape = WaveletBandShapeOf(g_WaveletBandOrder[coder.k], true);
            PutRun(runs, coder.table, shape.nWidth * shape.nHeight - 1 - static_cast<int>(rng() % 300));
            runs.bits.insert(runs.bits.end(), s.bits.begin(), s.bits.end());
            s = runs;
        }
        const size_t cut = s.bits.size() - rng() % 64;
        Same(FieldWith(coder.k, coder.type, s, cut, iter % 5 == 0), "random bits");
    }
}

TEST(WaveletEntropyPaths, AllOnesWordsAtEveryOffset) {
    // One, two or three words of all ones at each offset in a block: only
    // the last of them ends it (when a word follows), wherever it falls in
    // the words the block's end is looked for in at once.
    std::mt19937 rng(5);
    for (int run = 1; run <= 3; ++run)
        for (int at = 0; at < 40; ++at) {
            const Coder& coder = kCoders[(run + at) % 3];
            BitString s;
            s.Put(rng() & 0xFF, 8);  // after the block's 24 header bits: the words below are the field's
            for (int i = 0; i < 48; ++i) s.Put(i >= at && i < at + run ? 0xFFFFFFFFu : rng() & 0x7FFFFFFFu, 32);
            Same(FieldWith(coder.k, coder.type, s, s.bits.size(), at % 7 == 0), "all-ones words");
        }
}

TEST(WaveletEntropyPaths, BandEndingInsideOneLookup) {
    // Band 6 with coder 1: runs of 2, 2 and 1 fit one lookup, but the band
    // ends after the second; the third is left. Moved along the word, the
    // left code comes to straddle two words: the band then leaves a spare
    // word before the delimiter (status 10), else the block is whole.
    const WaveletBandShape shape = WaveletBandShapeOf(6, true);
    const int total = shape.nWidth * shape.nHeight;
    int statuses[2] = {};
    for (int shift = 0; shift < 32; ++shift) {
        BitString s;
        for (int i = 0; i < shift; ++i) s.PutCode(1, {33});  // value 1, two bits each
        PutRun(s, 1, total - 4 - shift);
        for (int sym : {66, 66, 65}) s.PutCode(1, {sym});
        const int status = Same(FieldWith(0, 0x83, s, s.bits.size()), ("shift " + std::to_string(shift)).c_str());
        if (status == 1 || status == 10) ++statuses[status == 10];
    }
    EXPECT_GT(statuses[0], 0);
    EXPECT_GT(statuses[1], 0);
}

TEST(WaveletEntropyPaths, BlocksAfterAFailedOneLeftCleared) {
    // Blocks 0-3 coded with values all over their bands, block `bad` spoilt
    // in one of the ways a block fails. The blocks after it are well formed
    // and start right after a delimiter, so a decoder that reads them before
    // their turn must still leave them cleared. The whole field goes first:
    // every band then holds values a later field must not keep.
    enum Spoil { NONE, SPARE_WORD, FORBIDDEN, CUT };
    struct Case {
        const char* name;
        int bad;
        Spoil spoil;
        int status;
    };
    const Case cases[] = {
        {"whole", 0, NONE, 1},
        {"spare word before the delimiter", 1, SPARE_WORD, 10},
        {"forbidden symbol", 0, FORBIDDEN, 12},
        {"cut by its delimiter", 2, CUT, 9},
        {"last coded block cut", 3, CUT, 9},
        {"whole again", 0, NONE, 1},
    };
    for (const Case& c : cases) {
        WaveletBitWriter w = FieldHeader();
        for (int k = 0; k < 4; ++k) {
            const int band = g_WaveletBandOrder[k];
            const int table = band % 3 == 0 ? 1 : 2;
            const WaveletBandShape shape = WaveletBandShapeOf(band, true);
            const int total = shape.nWidth * shape.nHeight;
            BitString s;
            bool spoilt = false;
            for (int pos = 0; pos < total;) {
                const bool spoil = !spoilt && pos >= total / 2 && k == c.bad && c.spoil == FORBIDDEN;
                spoilt |= spoil;
                s.PutCode(table, {spoil ? 253 : 33 + k});
                const int run = std::min(37 + k, total - ++pos);
                if (run > 0) PutRun(s, table, run);
                pos += run;
            }
            const size_t n = k == c.bad && c.spoil == CUT ? s.bits.size() / 2 : s.bits.size();
            if (k > 0) w.PutWord(0xFFFFFFFFu);
            w.Put(0x83, 8);
            w.Put(0x100 + k, 16);
            for (size_t i = 0; i < n; ++i) w.Put(s.bits[i] ? 1u : 0u, 1);
            w.Pad();
            if (k == c.bad && c.spoil == SPARE_WORD) w.PutWord(0);
        }
        EmptyBlocks(w, 4, 42);
        EXPECT_EQ(Same(w.Bytes(), c.name), c.status) << c.name;
    }
}

namespace {

// A random code of the coder that is not forbidden, with random extra bits;
// adv: the positions it moves on.
Code RandomCode(int table, std::mt19937& rng, int& adv) {
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    for (;;) {
        const int s = t.entries[rng() % static_cast<uint32_t>(t.nEntries)].nSymbol;
        auto extra = [&](int n) { return static_cast<uint32_t>(rng()) & ((1u << n) - 1); };
        if (table == 0) {
            if (s >= 2 && s <= 4) {
                const int n = g_RunEscapes0[s - 1].nBits;
                const uint32_t v = extra(n);
                adv = static_cast<int>((v + g_RunEscapes0[s - 2].nBound + 1) & 0xFFFF);
                return {s, v, n};
            }
            adv = s >= 252 ? s - 251 : 1;
            if (s <= 1 || s == 128) {
                const int n = g_ValueEscapes0[s == 0 ? 1 : s == 1 ? 2 : 3].nBits;
                return {s, extra(n), n};
            }
            return {s};
        }
        if (s >= 239 && s <= 250) {
            const int n = g_LongRunEscapes1[251 - s].nBits;
            const uint32_t v = extra(n);
            adv = static_cast<int>((v + g_LongRunEscapes1[250 - s].nBound + 1) & 0xFFFF);
            return {s, v, n};
        }
        adv = 1;
        if (s == 254 || s == 255) return {s, extra(s == 254 ? 14 : 10), s == 254 ? 14 : 10};
        if (s <= 64 && s != 32) return {s};
        if (s >= 65 && s <= 123) {
            adv = s - 64;
            return {s};
        }
    }
}

}  // namespace

TEST(WaveletEntropyPaths, ManyCodedBlocksMatchTheReference) {
    // Runs of coded blocks of unlike lengths and both coders, decoded side by
    // side: blocks end, fail and give way to the next at different steps.
    std::mt19937 rng(2026);
    int statuses[2] = {};
    for (int iter = 0; iter < 120; ++iter) {
        const int blocks = 3 + static_cast<int>(rng() % 12);
        WaveletBitWriter w = FieldHeader();
        for (int k = 0; k < blocks; ++k) {
            const int band = g_WaveletBandOrder[k];
            const bool coder1 = rng() % 2 != 0;
            const int table = !coder1 ? 0 : band % 3 == 0 ? 1 : 2;
            const WaveletBandShape shape = WaveletBandShapeOf(band, true);
            const int total = shape.nWidth * shape.nHeight;
            BitString s;
            if (rng() % 6 == 0) {
                // Random bits, mostly after a run to near the band's end:
                // such a block mostly fails, and the blocks after it with it.
                if (rng() % 4 != 0) PutRun(s, table, total - 1 - static_cast<int>(rng() % 200));
                const int words = 1 + static_cast<int>(rng() % 150);
                for (int i = 0; i < words; ++i)
                    s.Put(rng() % 300 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rng()), 32);
            } else {
                // Well formed: random codes to the band's end.
                for (int pos = 0, adv = 0; pos < total; pos += adv) s.PutCode(table, RandomCode(table, rng, adv));
            }
            if (k > 0) w.PutWord(0xFFFFFFFFu);
            w.Put(coder1 ? 0x83 + rng() % 2 : 0x81 + rng() % 2, 8);
            w.Put(0x200 + k, 16);
            for (bool b : s.bits) w.Put(b ? 1u : 0u, 1);
            w.Pad();
        }
        EmptyBlocks(w, blocks, 42);
        ++statuses[Same(w.Bytes(), "many blocks") == 1];
    }
    // Both whole fields and failed ones.
    EXPECT_GT(statuses[0], 10);
    EXPECT_GT(statuses[1], 10);
}
