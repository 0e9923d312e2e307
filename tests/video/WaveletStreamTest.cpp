// The first stage on hand-made streams: the bit reader's word and delimiter
// rules, one stream per failure status, and the coders' symbol rules.
#include <gtest/gtest.h>

#include <random>

#include "tests/video/WaveletTestUtil.h"
#include "video/WaveletBitstream.h"

namespace {

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

// Symbol code of a set, left-aligned in its length.
void PutSymbol(WaveletBitWriter& w, int table, int symbol) {
    const HuffmanDecodeTable& t = WaveletDecodeTable(table);
    for (int i = 0; i < t.nEntries; ++i)
        if (t.entries[i].nSymbol == symbol) {
            w.Put(t.entries[i].nCode >> (16 - t.entries[i].nLength), t.entries[i].nLength);
            return;
        }
    ADD_FAILURE() << "no symbol " << symbol;
}

// The fast decoder, checked against the reference on the way.
int Decode(const std::vector<uint8_t>& bytes, bool bPal, WaveletFieldBands& bands) {
    WaveletFieldBands ref;
    ref.Layout(bPal);
    bands.Layout(bPal);
    const int status = WaveletDecodeBands(bytes.data(), static_cast<int>(bytes.size()), bands);
    EXPECT_EQ(WaveletDecodeBandsReference(bytes.data(), static_cast<int>(bytes.size()), ref), status);
    EXPECT_EQ(ref.nBytesConsumed, bands.nBytesConsumed);
    if (status == 1) {
        EXPECT_EQ(ref.storage, bands.storage);
    }
    return status;
}

int Decode(const std::vector<uint8_t>& bytes, bool bPal = true) {
    WaveletFieldBands bands;
    return Decode(bytes, bPal, bands);
}

}  // namespace

TEST(WaveletBitReader, WordsBitsAndDelimiters) {
    // Bytes 00 00 00 40 are the word 0x40000000: the first bit read is the top
    // bit of the fourth byte.
    std::vector<uint8_t> bytes = Bytes({0x40000000u, 0x12345678u, 0xFFFFFFFFu, 0xFFFFFFFFu, 7u, 0xFFFFFFFFu});
    bytes.insert(bytes.end(), {1, 2, 3});  // a trailing part of a word is ignored
    CFieldBitReader r;
    r.Start(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(r.WordCount(), 6);
    EXPECT_FALSE(r.IsDelimiter(2));  // followed by another all-ones word
    EXPECT_TRUE(r.IsDelimiter(3));
    EXPECT_FALSE(r.IsDelimiter(5));  // the last word
    uint32_t v;
    EXPECT_EQ(r.Read(8, v), 0);
    EXPECT_EQ(v, 0x40u);
    EXPECT_EQ(r.Peek16(), 0x0000u);
    EXPECT_EQ(r.Read(16, v), 0);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(r.Read(16, v), 0);  // spans words 0 and 1
    EXPECT_EQ(v, 0x0012u);
    EXPECT_EQ(r.Read(16, v), 0);
    EXPECT_EQ(v, 0x3456u);
    EXPECT_EQ(r.Read(8, v), 0);
    EXPECT_EQ(v, 0x78u);
    EXPECT_EQ(r.Read(16, v), 0);  // word 2 is data
    EXPECT_EQ(v, 0xFFFFu);
    r.Drop();
    EXPECT_EQ(r.Read(1, v), 2);  // word 3 is a delimiter
    EXPECT_EQ(r.ExpectDelimiter(), 0);
    EXPECT_EQ(r.Read(16, v), 0);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(r.Read(16, v), 0);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(r.Peek16(), 0xFFFFu);  // the last word, read without consuming
    EXPECT_EQ(r.Read(16, v), 0);
    EXPECT_EQ(r.Read(16, v), 0);
    EXPECT_EQ(r.Peek16(), 0u);  // past the end
    EXPECT_EQ(r.Read(1, v), 4);

    // Seeking stops in front of the next delimiter and at the end.
    const std::vector<uint8_t> seek = Bytes({1, 2, 0xFFFFFFFFu, 3});
    r.Start(seek.data(), static_cast<int>(seek.size()));
    r.SeekDelimiter();
    EXPECT_EQ(r.NextWord(), 2);
    EXPECT_EQ(r.ExpectDelimiter(), 0);
    r.SeekDelimiter();
    EXPECT_EQ(r.NextWord(), 4);
    EXPECT_EQ(r.ExpectDelimiter(), 3);
}

TEST(WaveletStream, EachFailureStatus) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
    };
    std::vector<Case> cases;
    cases.push_back({"empty input", {}, 11});
    cases.push_back({"three bytes", {0xFF, 0xFF, 0xFF}, 11});
    cases.push_back({"lone delimiter word", Bytes({0xFFFFFFFFu}), 6});
    {
        WaveletBitWriter w;
        w.PutWord(0xFFFFFFFFu);
        WaveletBitWriter rest = FieldHeader();
        for (uint32_t x : rest.Words()) w.PutWord(x);
        cases.push_back({"doubled delimiter word", w.Bytes(), 6});
    }
    cases.push_back({"no delimiter at word 0", Bytes({0x40000000u, 0, 0, 0, 0}), 6});
    {
        WaveletBitWriter w = FieldHeader(0x42);
        EmptyBlocks(w, 0, 42);
        cases.push_back({"bad parity byte", w.Bytes(), 6});
    }
    {
        WaveletBitWriter w = FieldHeader(0x40, 1);
        EmptyBlocks(w, 0, 42);
        cases.push_back({"second header byte not 0", w.Bytes(), 6});
    }
    cases.push_back({"delimiter inside the header", Bytes({0xFFFFFFFFu, 0x40000000u, 0xFFFFFFFFu, 0, 0}), 9});
    cases.push_back({"header cut short", Bytes({0xFFFFFFFFu, 0x40000000u, 0, 0}), 11});
    cases.push_back({"no blocks", FieldHeader().Bytes(), 11});
    {
        WaveletBitWriter w = FieldHeader();
        EmptyBlocks(w, 0, 41);
        cases.push_back({"last block missing", w.Bytes(), 11});
    }
    {
        WaveletBitWriter w = FieldHeader();
        EmptyBlocks(w, 0, 3);
        w.PutWord(0xFFFFFFFFu);
        w.Put(0x80, 8);
        w.Put(0, 16);
        w.Pad();
        EmptyBlocks(w, 4, 42);
        cases.push_back({"bad block type", w.Bytes(), 13});
    }
    {
        // An empty block skips everything up to the next delimiter, so a
        // block without one in front of it is skipped with it.
        WaveletBitWriter w = FieldHeader();
        EmptyBlocks(w, 0, 1);
        w.Put(0x8F, 8);
        w.Put(0, 16);
        w.Pad();
        cases.push_back({"no delimiter after an empty block", w.Bytes(), 11});
    }
    {
        // Band 6 complete, then the next block type without a delimiter.
        WaveletBitWriter w = FieldHeader();
        w.Put(0x83, 8);
        w.Put(0, 16);
        PutSymbol(w, 1, 239);
        w.Put(65535 - 18490, 16);
        w.Pad();
        w.Put(0x8F, 8);
        w.Put(0, 16);
        w.Pad();
        EmptyBlocks(w, 2, 42);
        cases.push_back({"missing delimiter after a coded block", w.Bytes(), 10});
    }
    {
        // Band 6 (180 x 144) with coder 0: one run of 4372 zeros, then the
        // codes stop in front of the next delimiter.
        WaveletBitWriter w = FieldHeader();
        w.Put(0x81, 8);
        w.Put(0, 16);
        PutSymbol(w, 0, 4);
        w.Put(4372 - 277, 12);
        w.Pad();
        EmptyBlocks(w, 1, 42);
        cases.push_back({"band ends early (codes run into the delimiter)", w.Bytes(), 9});
    }
    {
        // Band 6 complete after one run with a whole spare word before the
        // next delimiter.
        WaveletBitWriter w = FieldHeader();
        w.Put(0x83, 8);
        w.Put(0, 16);
        PutSymbol(w, 1, 239);
        w.Put(65535 - 18490, 16);  // a run of 65535 covers the band
        w.Pad();
        w.PutWord(0);
        EmptyBlocks(w, 1, 42);
        cases.push_back({"spare word after a complete band", w.Bytes(), 10});
    }
    {
        WaveletBitWriter w = FieldHeader();
        EmptyBlocks(w, 0, 1);
        w.PutWord(0xFFFFFFFFu);
        w.Put(0x84, 8);  // band 9, luma: set 2, where 253 is a 16-bit code
        w.Put(0, 16);
        PutSymbol(w, 1, 253);
        w.Pad();
        EmptyBlocks(w, 2, 42);
        cases.push_back({"modeller symbol 253 in a luma band", w.Bytes(), 12});
    }
    {
        WaveletBitWriter w = FieldHeader();
        EmptyBlocks(w, 0, 2);
        w.PutWord(0xFFFFFFFFu);
        w.Put(0x83, 8);  // band 20, Cr: table 3, where 253 is an 8-bit code
        w.Put(0, 16);
        PutSymbol(w, 2, 253);
        w.Pad();
        EmptyBlocks(w, 3, 42);
        cases.push_back({"modeller symbol 253 in a chroma band", w.Bytes(), 12});
    }
    cases.push_back({"all bands empty", EmptyField(), 1});
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.status) << c.name;
}

TEST(WaveletStream, HeaderAndQuantisersAreKept) {
    WaveletBitWriter w = FieldHeader(0x41);
    for (int k = 0; k < 42; ++k) {
        if (k > 0) w.PutWord(0xFFFFFFFFu);
        w.Put(0x8F, 8);
        w.Put(1000 + k, 16);
        w.Pad();
        if (k < 41) w.PutWord(0x12345678u);  // an empty block may carry words
    }
    WaveletFieldBands bands;
    ASSERT_EQ(Decode(w.Bytes(), false, bands), 1);
    EXPECT_EQ(bands.nParity, 1);
    for (int k = 0; k < 42; ++k) EXPECT_EQ(bands.bands[g_WaveletBandOrder[k]].nQuantiser, 1000 + k);
    EXPECT_EQ(bands.nBytesConsumed, static_cast<int>(w.Bytes().size()));
}

TEST(WaveletStream, CoderSymbolsAndEscapes) {
    // Band 6 (first in order, luma, 180 x 144 PAL).
    struct Case {
        int coder;  // 0 or 1
        std::vector<std::pair<int, std::pair<uint32_t, int>>> codes;  // symbol, extra bits value and count
        std::vector<std::pair<int, int16_t>> expect;                    // position, value
    };
    const std::vector<Case> cases = {
        // Coder 0: direct values, short runs, a run across a row, both value escapes.
        {0,
         {{127, {0, 0}}, {5, {0, 0}}, {251, {0, 0}}, {254, {0, 0}}, {129, {0, 0}}, {2, {15, 4}}, {0, {0, 8}},
          {0, {255, 8}}, {1, {2047, 12}}, {1, {2048, 12}}, {128, {32767, 16}}, {128, {32768, 16}},
          {128, {65535, 16}}, {3, {255, 8}}, {4, {0, 12}}, {255, {0, 0}}},
         {{0, -1}, {1, -123}, {2, 123}, {6, 1}, {27, 124}, {28, -124}, {29, 2299}, {30, -2299},
          {31, static_cast<int16_t>(32767 + 2300 - 65536)}, {32, static_cast<int16_t>(-35067 + 65536)}, {33, -2300},
          {34, 0}, {34 + 276 + 277 + 3, 0}}},
        // Coder 1: values, runs, long runs, both escapes at their edges.
        {1,
         {{0, {0, 0}}, {64, {0, 0}}, {65, {0, 0}}, {33, {0, 0}}, {123, {0, 0}}, {250, {1, 1}}, {254, {0x1FFF, 14}},
          {254, {0x2000, 14}}, {255, {0x200, 10}}, {255, {0, 10}}, {239, {65535 - 18490, 16}}},
         {{0, -32}, {1, 32}, {2, 0}, {3, 1}, {123, 0}, {124, 0x1FFF + 545}, {125, 0x2000 - 16928}, {126, -544},
          {127, 33}, {128, 0}}},
    };
    for (const Case& c : cases) {
        WaveletBitWriter w = FieldHeader();
        w.Put(c.coder == 0 ? 0x82 : 0x84, 8);
        w.Put(0, 16);
        for (const auto& code : c.codes) {
            PutSymbol(w, c.coder == 0 ? 0 : 1, code.first);
            w.Put(code.second.first, code.second.second);
        }
        // Coder 0 needs final runs to finish the band: 591 values so far.
        if (c.coder == 0) {
            for (int i = 0; i < 6; ++i) {
                PutSymbol(w, 0, 4);
                w.Put(4095, 12);
            }
        }
        w.Pad();
        EmptyBlocks(w, 1, 42);
        WaveletFieldBands bands;
        ASSERT_EQ(Decode(w.Bytes(), true, bands), 1) << "coder " << c.coder;
        const BandInfo& b = bands.bands[6];
        for (const auto& e : c.expect) EXPECT_EQ(b.pCoef[e.first], e.second) << "coder " << c.coder << " at " << e.first;
    }
}

TEST(WaveletStream, SixteenOnesDecodeAsTheLastEntry) {
    // In coder 0 the pattern 0xFFFF is symbol 251: the value 123.
    WaveletBitWriter w = FieldHeader();
    w.Put(0x81, 8);
    w.Put(0, 16);
    w.Put(0xFFFF, 16);
    for (int i = 0; i < 6; ++i) {
        PutSymbol(w, 0, 4);
        w.Put(4095, 12);
    }
    w.Pad();
    EmptyBlocks(w, 1, 42);
    WaveletFieldBands bands;
    ASSERT_EQ(Decode(w.Bytes(), true, bands), 1);
    EXPECT_EQ(bands.bands[6].pCoef[0], 123);
    EXPECT_EQ(bands.bands[6].pCoef[1], 0);
}

TEST(WaveletStream, FastDecoderMatchesReferenceOnDamagedFields) {
    // Small fields of both coders, damaged in the ways a lossy link does:
    // flipped bits, cut ends, stray all-ones words, bytes dropped.
    std::mt19937 rng(2024);
    const std::vector<uint32_t> pic = MakeWaveletTestPicture(243, 5);
    std::vector<std::vector<uint8_t>> fields = {CWaveletEncoder::EncodeRgb(pic.data(), false, 6000),
                                                CWaveletEncoder::EncodeRgb(pic.data(), false, 20000)};
    int failures = 0;
    for (int iter = 0; iter < 400; ++iter) {
        std::vector<uint8_t> f = fields[iter % 2];
        switch (iter % 5) {
        case 0:
            for (int k = 0; k < 3; ++k) f[rng() % f.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            f.resize(rng() % f.size());
            break;
        case 2: {
            const size_t at = (rng() % (f.size() / 4)) * 4;
            f.insert(f.begin() + static_cast<ptrdiff_t>(at), {0xFF, 0xFF, 0xFF, 0xFF});
            break;
        }
        case 3:
            f.erase(f.begin() + static_cast<ptrdiff_t>(rng() % f.size()));
            break;
        default:
            for (int k = 0; k < 40; ++k) f[rng() % f.size()] = static_cast<uint8_t>(rng());
        }
        WaveletFieldBands bands;
        if (Decode(f, false, bands) != 1) ++failures;
    }
    EXPECT_GT(failures, 100);  // the damage really reaches the coders
}
