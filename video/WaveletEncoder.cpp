/*
 * Turns RGB pixels, 8-bit planes or ready coefficients into the bytes of one field. Pixels become
 * planes, QuantisePlane splits each plane into wavelet bands and rounds them, and AssembleField
 * codes the bands as blocks behind a header. Since an all-ones word separates blocks, coding works
 * by trial: CodeBandWith codes a band, looks for such a word and shifts the bits by splitting a
 * zero run. Where that is not enough, EncodeYCbCr changes a coefficient and assembles the field
 * again, while EncodeCoefficients reports failure.
 */
#include "video/WaveletEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

uint32_t LowMask(int n) {
    return n >= 32 ? kAllOnes : ((1u << n) - 1);
}

// Code and length of every symbol of the three code sets.
struct EncodeTable {
    uint16_t code[256] = {};
    uint8_t length[256] = {};  // 0: symbol not in the set
};

const EncodeTable& EncodeTableOf(int t) {
    static const std::array<EncodeTable, 3> s_tables = [] {
        std::array<EncodeTable, 3> tabs{};
        for (int i = 0; i < 3; ++i) {
            const WaveletCodeSet& codes = g_WaveletCodeSets[i];
            // Codes are handed out in order within a length and doubled when moving to the next.
            // With none of length 1 and two of length 2, those get 00 and 01, and length 3 starts
            // at 100.
            uint32_t code = 0;
            int n = 0;
            for (int len = 1; len <= 16; ++len) {
                for (int k = 0; k < codes.pCounts[len - 1]; ++k, ++n, ++code) {
                    tabs[i].code[codes.pSymbols[n]] = static_cast<uint16_t>(code);
                    tabs[i].length[codes.pSymbols[n]] = static_cast<uint8_t>(len);
                }
                code <<= 1;
            }
        }
        return tabs;
    }();
    return s_tables[t];
}

// A band as values and zero runs; a run token may be re-split to move the bit
// alignment of what follows it (see BreakDelimiters).
struct Token {
    int nValue;  // value, or run length when bRun
    bool bRun;
    int nSplit;  // number of leading runs of 1 taken off a run
};

// Runs are as long as possible and value tokens are never zero: 5, 0, 0, 0, -2 gives value 5, a
// run of 3 and value -2. The value coders and the retry in EncodeYCbCr rely on that.
std::vector<Token> Tokenise(const std::vector<int16_t>& a) {
    std::vector<Token> t;
    const size_t n = a.size();
    for (size_t i = 0; i < n;) {
        if (a[i] == 0) {
            size_t j = i;
            while (j < n && a[j] == 0) ++j;
            t.push_back({static_cast<int>(j - i), true, 0});
            i = j;
        } else {
            t.push_back({a[i], false, 0});
            ++i;
        }
    }
    return t;
}

struct SymbolSink {
    WaveletBitWriter& w;
    const EncodeTable& table;
    void Sym(int s) { w.Put(table.code[s], table.length[s]); }
};

// Coder 0 codes of one run (any length >= 1).
void Run0(SymbolSink& out, int r) {
    while (r > 0) {
        // Longer runs go out as several codes: 5000 becomes 4372 and 628.
        const int chunk = std::min(r, 4372);
        if (chunk <= 4) {
            out.Sym(251 + chunk);
        } else {
            // The rows take 5..20, 21..276 and 277..4372, that is 16, 256 and 4096 lengths; the
            // extra bits hold the distance past the previous row's bound.
            int row = chunk <= 20 ? 1 : chunk <= 276 ? 2 : 3;
            out.Sym(g_RunEscapes0[row].nSymbol);
            out.w.Put(static_cast<uint32_t>(chunk - g_RunEscapes0[row - 1].nBound - 1), g_RunEscapes0[row].nBits);
        }
        r -= chunk;
    }
}

// Symbols 5..251 carry small values directly. Zero never comes here, which leaves its symbol 128
// free as the widest escape.
void Value0(SymbolSink& out, int v) {
    if (v >= -123 && v <= 123) {
        out.Sym(v + 128);
    } else if (v >= -251 && v <= 251) {
        out.Sym(0);
        // Positive values fill the lower half of the extra bits and negative ones the upper:
        // 124..251 become 0..127 and -251..-124 become 128..255. The wider escapes work alike.
        out.w.Put(static_cast<uint32_t>(v > 0 ? v - 124 : v + 379), 8);
    } else if (v >= -2299 && v <= 2299) {
        out.Sym(1);
        out.w.Put(static_cast<uint32_t>(v > 0 ? v - 252 : v + 4347), 12);
    } else {
        out.Sym(128);
        out.w.Put(static_cast<uint32_t>(v > 0 ? v - 2300 : v + 67835), 16);
    }
}

void Run1(SymbolSink& out, int r) {
    while (r > 0) {
        const int chunk = std::min(r, 65535);
        if (chunk <= 59) {
            out.Sym(64 + chunk);
        } else if (chunk > 18489) {
            out.Sym(239);
            out.w.Put(static_cast<uint32_t>(chunk - 18490), 16);
        } else {
            // Finds the first row whose bound reaches the run; row 0 only serves as the lower
            // bound of row 1.
            int row = 1;
            while (chunk > g_LongRunEscapes1[row].nBound) ++row;
            out.Sym(g_LongRunEscapes1[row].nSymbol);
            out.w.Put(static_cast<uint32_t>(chunk - g_LongRunEscapes1[row - 1].nBound - 1), g_LongRunEscapes1[row].nBits);
        }
        r -= chunk;
    }
}

// Symbols 0..64 stand for -32..32. Escape 255 maps 33..544 to 0..511 and -544..-33 to 512..1023.
// Escape 254 has 14 bits and ends at 8736 on either side, so Coder1Fits must have passed first.
void Value1(SymbolSink& out, int v) {
    if (v >= -32 && v <= 32) {
        out.Sym(v + 32);
    } else if (v >= 33 && v <= 544) {
        out.Sym(255);
        out.w.Put(static_cast<uint32_t>(v - 33), 10);
    } else if (v >= -544 && v <= -33) {
        out.Sym(255);
        out.w.Put(static_cast<uint32_t>(v + 1056), 10);
    } else if (v > 0) {
        out.Sym(254);
        out.w.Put(static_cast<uint32_t>(v - 545), 14);
    } else {
        out.Sym(254);
        out.w.Put(static_cast<uint32_t>(v + 16928), 14);
    }
}

bool Coder1Fits(const std::vector<int16_t>& a) {
    return std::all_of(a.begin(), a.end(), [](int16_t v) { return v >= -8736 && v <= 8736; });
}

// One block: type byte, quantiser and the codes, padded to whole words.
// Records the bit position where each token starts.
WaveletBitWriter CodeBlock(int coder, int table, uint16_t quant, const std::vector<Token>& tokens,
                           std::vector<size_t>& starts) {
    WaveletBitWriter w;
    w.Put(coder == 0 ? 0x81 : 0x83, 8);
    w.Put(quant, 16);
    SymbolSink out{w, EncodeTableOf(table)};
    starts.clear();
    for (const Token& t : tokens) {
        // Taken before the token's codes, so CodeBandWith can tell which tokens reach into a given
        // word.
        starts.push_back(w.BitCount());
        if (t.bRun) {
            // A run of 10 with nSplit 2 is coded as 1, 1 and 8: the same ten zeros through
            // different codes.
            for (int i = 0; i < t.nSplit; ++i) (coder == 0 ? Run0 : Run1)(out, 1);
            (coder == 0 ? Run0 : Run1)(out, t.nValue - t.nSplit);
        } else {
            (coder == 0 ? Value0 : Value1)(out, t.nValue);
        }
    }
    w.Pad();
    return w;
}

int FirstAllOnesWord(const WaveletBitWriter& w) {
    const auto& words = w.Words();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == kAllOnes) return static_cast<int>(i);
    return -1;
}

// Codes a band with one coder; where a data word would come out all ones,
// splits the last zero run before it to shift what follows. Fails when no run
// is left to split.
bool CodeBandWith(int coder, int band, uint16_t quant, const std::vector<int16_t>& a, WaveletBitWriter& out,
                  int* pBadValue) {
    // Band numbers modulo 3 give the plane, so coder 1 has one code set for luma and one shared by
    // both chroma planes.
    const int table = coder == 0 ? 0 : (band % 3 == 0 ? 1 : 2);
    std::vector<Token> tokens = Tokenise(a);
    std::vector<size_t> starts;
    for (int attempt = 0; attempt < 256; ++attempt) {
        WaveletBitWriter w = CodeBlock(coder, table, quant, tokens, starts);
        const int bad = FirstAllOnesWord(w);
        if (bad < 0) {
            out = std::move(w);
            return true;
        }
        // First bit after the bad word; tokens starting there or later cannot change it. Word 2
        // gives 96.
        const size_t end = static_cast<size_t>(bad + 1) * 32;
        int pick = -1;
        for (int i = static_cast<int>(tokens.size()) - 1; i >= 0; --i) {
            if (starts[i] >= end) continue;
            // At least 2 must remain so that what is left after the split is still a run of 1 or
            // more. A used-up run is passed over for an earlier one.
            if (tokens[i].bRun && tokens[i].nValue - tokens[i].nSplit >= 2) {
                pick = i;
                break;
            }
        }
        if (pick < 0) {
            // The value whose codes reach into the bad word.
            if (pBadValue) {
                *pBadValue = -1;
                // Counts coefficients, not tokens, so the result indexes the band directly; a run
                // advances it by its length. *pBadValue stays -1 when only runs start before the
                // end of the word.
                size_t pos = 0;
                for (size_t i = 0; i < tokens.size(); ++i) {
                    if (starts[i] >= end) break;
                    if (!tokens[i].bRun) *pBadValue = static_cast<int>(pos);
                    pos += tokens[i].bRun ? tokens[i].nValue : 1;
                }
            }
            return false;
        }
        ++tokens[pick].nSplit;
    }
    if (pBadValue) *pBadValue = -1;
    return false;
}

// Best block for a band, or false (with the position of a value that keeps
// producing a delimiter word) when no coder manages.
bool CodeBand(int band, uint16_t quant, const std::vector<int16_t>& a, WaveletCoderChoice choice,
              WaveletBitWriter& out, int* pBadValue, std::string* pError) {
    if (std::all_of(a.begin(), a.end(), [](int16_t v) { return v == 0; })) {
        // An all-zero band takes one word whichever coder was asked for: type, quantiser and a
        // zero byte of padding, which also keeps the word from being all ones.
        out = WaveletBitWriter();
        out.Put(0x8F, 8);
        out.Put(quant, 16);
        out.Pad();
        return true;
    }
    bool have = false;
    for (int coder = 0; coder < 2; ++coder) {
        if (choice != WAVELET_CODER_AUTO && choice != coder) continue;
        if (coder == 1 && !Coder1Fits(a)) {
            if (choice == WAVELET_CODER_1 && pError) *pError = "a value lies outside the range of coder 1";
            continue;
        }
        WaveletBitWriter w;
        if (!CodeBandWith(coder, band, quant, a, w, pBadValue)) continue;
        // Both sizes are padded, so this compares whole words; on a tie coder 0, tried first,
        // stays.
        if (!have || w.BitCount() < out.BitCount()) out = std::move(w);
        have = true;
    }
    if (!have && pError && pError->empty()) *pError = "band " + std::to_string(band) + " cannot avoid a delimiter word";
    return have;
}

bool AssembleField(const WaveletCoefficientField& f, std::vector<uint8_t>& out, std::string* pError,
                   WaveletCoderChoice choice, int* pBadBand, int* pBadValue) {
    WaveletBitWriter w;
    w.PutWord(kAllOnes);
    w.Put(0x40u | (f.nParity & 1), 8);
    w.Put(0, 8);
    for (uint8_t b : f.header) w.Put(b, 8);
    // Words 1..4 are the 16 header bytes: parity byte, zero byte and the 14 of f.header. They
    // cannot be shifted like band codes, so an all-ones word here is an error.
    for (int i = 1; i <= 4; ++i) {
        if (w.Words()[i] == kAllOnes) {
            if (pError) *pError = "header bytes would form a delimiter word";
            if (pBadBand) *pBadBand = -1;
            return false;
        }
    }
    for (int k = 0; k < WAVELET_BAND_COUNT; ++k) {
        const int b = g_WaveletBandOrder[k];
        const WaveletBandShape s = WaveletBandShapeOf(b, f.bPal);
        if (f.bands[b].size() != static_cast<size_t>(s.nWidth) * s.nHeight) {
            if (pError) *pError = "band " + std::to_string(b) + " has the wrong size";
            if (pBadBand) *pBadBand = -1;
            return false;
        }
        WaveletBitWriter block;
        if (!CodeBand(b, f.quantisers[b], f.bands[b], choice, block, pBadValue, pError)) {
            if (pBadBand) *pBadBand = b;
            return false;
        }
        // The delimiter goes between blocks; the first block follows the header directly and
        // nothing follows the last.
        if (k > 0) w.PutWord(kAllOnes);
        for (uint32_t word : block.Words()) w.PutWord(word);
    }
    // Reached only when every band was coded, so a failure leaves out as it was.
    out = w.Bytes();
    return true;
}

// Forward 9/7 analysis taps: the synthesis taps modulated and halved.
constexpr double kG0[4] = {18270 / 16384.0, 9687 / 16384.0, -942 / 16384.0, -1494 / 16384.0};
// With alternating signs and halving, these low-pass taps sum to 32773 / 32768, about 1, while
// those of kG0 sum to exactly 0: flat areas keep their level in the low part and vanish from the
// high one.
constexpr double kG1[5] = {19757 / 16384.0, -8745 / 16384.0, -2562 / 16384.0, 552 / 16384.0, 877 / 16384.0};

// Mirrors an index at the ends without repeating the end sample: for n = 8, -2 becomes 2 and 9
// becomes 5. One fold per end is enough because the filters reach at most 4 samples out and the
// shortest line analysed here has 23.
inline int Reflect(int j, int n) {
    if (j < 0) j = -j;
    if (j > n - 1) j = 2 * (n - 1) - j;
    return j;
}

// n samples at x[0], x[stride], ... into ceil(n/2) low and floor(n/2) high.
void Analyse(const double* x, int n, ptrdiff_t stride, double* low, double* high) {
    // Low outputs are centred on even positions and high ones on odd positions, so 243 rows give
    // 122 low and 121 high.
    const int nL = n - n / 2, nH = n / 2;
    auto at = [&](int j) { return x[Reflect(j, n) * stride]; };
    for (int i = 0; i < nL; ++i) {
        double v = 0;
        for (int k = -4; k <= 4; ++k) v += ((k & 1) ? -1.0 : 1.0) * kG1[std::abs(k)] / 2 * at(2 * i + k);
        low[i] = v;
    }
    for (int i = 0; i < nH; ++i) {
        double v = 0;
        for (int k = -3; k <= 3; ++k) v += ((k & 1) ? -1.0 : 1.0) * kG0[std::abs(k)] / 2 * at(2 * i + 1 + k);
        high[i] = v;
    }
}

int16_t QuantiseValue(double v, double step, double rounding) {
    // Rounding below 0.5 widens the zone that becomes 0: with step 16 and rounding 0.4, 25 gives
    // floor(1.9625) = 1, where 0.5 would give 2. Working on the magnitude makes both signs round
    // alike.
    const double q = std::floor(std::fabs(v) / step + rounding);
    const double c = std::min(q, 32767.0);
    return static_cast<int16_t>(v < 0 ? -c : c);
}

// Each synthesis level roughly doubles the amplitude of an error in the bands
// below it, so the quantiser halves from one level to the next coarser one
// (the level-4 value also serves the LL band): errors then weigh about the
// same in every band, which needs far fewer bits than one step for all.
int LevelQuantiser(int nQuantiser, int nLevel) {
    // A setting of 2048 gives 2048, 1024, 512, 256 and 128 for levels 0 to 4. The floor of 4 keeps
    // the step at 1 or more.
    return std::clamp(nQuantiser >> std::min(nLevel, 4), 4, 32767);
}

void QuantisePlane(std::vector<double> plane, int c, int H, int nQuantiser, WaveletCoefficientField& f) {
    const int Wc = c == 0 ? WAVELET_FIELD_WIDTH : WAVELET_FIELD_WIDTH / 2;
    nQuantiser = std::clamp(nQuantiser, 4, 32767);
    std::vector<double> lo(std::max(Wc, H)), hi(std::max(Wc, H));
    auto store = [&](int band, const std::vector<double>& vals, int level) {
        const int q = LevelQuantiser(nQuantiser, level);
        // High bands dequantise by (q + 2) >> 2, the LL band by q / 4.
        const bool bLow = band >= 39;
        const double step = bLow ? q / 4.0 : static_cast<double>((q + 2) >> 2);
        std::vector<int16_t>& dst = f.bands[band];
        // The loop runs over the band's own size, so the field must have been Reset for the same
        // standard, or vals and the band would not match.
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = QuantiseValue(vals[i], step, bLow ? 0.5 : 0.4);
        f.quantisers[band] = static_cast<uint16_t>(q);
    };
    // Level 0: rows split into the low part and band H.
    int w = Wc - Wc / 2, h = H;
    std::vector<double> low(static_cast<size_t>(w) * h), band0(static_cast<size_t>(Wc / 2) * h);
    for (int r = 0; r < H; ++r) {
        Analyse(plane.data() + static_cast<ptrdiff_t>(r) * Wc, Wc, 1, lo.data(), hi.data());
        std::copy(lo.begin(), lo.begin() + w, low.begin() + static_cast<ptrdiff_t>(r) * w);
        std::copy(hi.begin(), hi.begin() + Wc / 2, band0.begin() + static_cast<ptrdiff_t>(r) * (Wc / 2));
    }
    store(c, band0, 0);
    for (int l = 1; l <= 4; ++l) {
        const int hw = w / 2, lw = w - hw, hh = h / 2, lh = h - hh;
        // Columns first: top (low) and bottom (high) halves, then rows.
        std::vector<double> top(static_cast<size_t>(w) * lh), bottom(static_cast<size_t>(w) * hh);
        for (int col = 0; col < w; ++col) {
            // Stride w walks down one column of the row-major plane.
            Analyse(low.data() + col, h, w, lo.data(), hi.data());
            for (int i = 0; i < lh; ++i) top[static_cast<size_t>(i) * w + col] = lo[i];
            for (int i = 0; i < hh; ++i) bottom[static_cast<size_t>(i) * w + col] = hi[i];
        }
        std::vector<double> ll(static_cast<size_t>(lw) * lh), bhl(static_cast<size_t>(hw) * lh),
            blh(static_cast<size_t>(lw) * hh), bhh(static_cast<size_t>(hw) * hh);
        for (int r = 0; r < lh; ++r) {
            Analyse(top.data() + static_cast<ptrdiff_t>(r) * w, w, 1, lo.data(), hi.data());
            std::copy(lo.begin(), lo.begin() + lw, ll.begin() + static_cast<ptrdiff_t>(r) * lw);
            std::copy(hi.begin(), hi.begin() + hw, bhl.begin() + static_cast<ptrdiff_t>(r) * hw);
        }
        for (int r = 0; r < hh; ++r) {
            Analyse(bottom.data() + static_cast<ptrdiff_t>(r) * w, w, 1, lo.data(), hi.data());
            std::copy(lo.begin(), lo.begin() + lw, blh.begin() + static_cast<ptrdiff_t>(r) * lw);
            std::copy(hi.begin(), hi.begin() + hw, bhh.begin() + static_cast<ptrdiff_t>(r) * hw);
        }
        // Plane c owns every third band number: luma uses 3, 6, 9 at level 1 and 30, 33, 36 at
        // level 4, ahead of its LL band at 39.
        const int base = c + 9 * (l - 1);
        store(base + 3, bhh, l);
        store(base + 6, bhl, l);
        store(base + 9, blh, l);
        low = std::move(ll);
        w = lw;
        h = lh;
    }
    // Level 5 is cut to 4 in LevelQuantiser, so the LL band shares the coarsest level's quantiser.
    // For PAL luma it is 23 x 18.
    store(c + 39, low, 5);
}

}  // namespace

void WaveletBitWriter::Put(uint32_t nValue, int nBits) {
    if (nBits <= 0) return;
    nValue &= LowMask(nBits);
    while (nBits > 0) {
        const int used = static_cast<int>(m_nBits % 32);
        if (used == 0) m_words.push_back(0);
        const int room = 32 - used;
        const int take = std::min(room, nBits);
        // Takes the top bits first. With 24 bits already in the word, 0xABCD in 16 bits puts 0xAB
        // in its low byte and 0xCD in the top byte of the next word.
        const uint32_t chunk = (nBits - take >= 32 ? 0 : nValue >> (nBits - take)) & LowMask(take);
        m_words.back() |= room - take >= 32 ? 0 : chunk << (room - take);
        nBits -= take;
        m_nBits += take;
    }
}

void WaveletBitWriter::Pad() {
    // Only the count moves: new words start at zero, so the skipped bits are already 0.
    m_nBits = (m_nBits + 31) / 32 * 32;
}

void WaveletBitWriter::PutWord(uint32_t nWord) {
    Pad();
    m_words.push_back(nWord);
    m_nBits += 32;
}

std::vector<uint8_t> WaveletBitWriter::Bytes() const {
    std::vector<uint8_t> b;
    b.reserve(m_words.size() * 4);
    // Low byte first, so the first eight bits put into a word land in its fourth byte: 0x40000102
    // is stored as 02 01 00 40.
    for (uint32_t w : m_words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

// Zeroes the bands and quantisers but leaves nParity and header as they were.
void WaveletCoefficientField::Reset(bool bPalField) {
    bPal = bPalField;
    for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
        const WaveletBandShape s = WaveletBandShapeOf(b, bPal);
        bands[b].assign(static_cast<size_t>(s.nWidth) * s.nHeight, 0);
        quantisers[b] = 0;
    }
}

bool CWaveletEncoder::EncodeCoefficients(const WaveletCoefficientField& field, std::vector<uint8_t>& out,
                                         std::string* pError, WaveletCoderChoice coder) {
    std::string err;
    const bool ok = AssembleField(field, out, &err, coder, nullptr, nullptr);
    if (!ok && pError) *pError = err;
    return ok;
}

void CWaveletEncoder::QuantiseYCbCr(const uint8_t* pY, const uint8_t* pCb, const uint8_t* pCr, bool bPal,
                                    int nQuantiser, WaveletCoefficientField& field) {
    const int H = bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    field.Reset(bPal);
    const uint8_t* src[3] = {pY, pCb, pCr};
    for (int c = 0; c < 3; ++c) {
        const int Wc = c == 0 ? WAVELET_FIELD_WIDTH : WAVELET_FIELD_WIDTH / 2;
        // Sample 16 becomes -7136, and -7136 >> 6 is -112, which gives 16 again; an error of up to
        // 31 either way still does.
        std::vector<double> plane(static_cast<size_t>(Wc) * H);
        // The decoder's sample bytes are (x >> 6) + 128: aim at the middle of each step.
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = (src[c][i] - 128.0) * 64.0 + 32.0;
        QuantisePlane(std::move(plane), c, H, nQuantiser, field);
    }
}

std::vector<uint8_t> CWaveletEncoder::EncodeYCbCr(const uint8_t* pY, const uint8_t* pCb, const uint8_t* pCr,
                                                  bool bPal, int nQuantiser, int nParity) {
    WaveletCoefficientField f;
    QuantiseYCbCr(pY, pCb, pCr, bPal, nQuantiser, f);
    f.nParity = nParity & 1;
    std::vector<uint8_t> out;
    // A value whose codes keep forming an all-ones word is moved one step
    // towards zero; the picture changes by less than one quantiser step.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int badBand = -1, badValue = -1;
        if (AssembleField(f, out, nullptr, WAVELET_CODER_AUTO, &badBand, &badValue)) return out;
        // Without a named value there is nothing to change, so the retries end.
        if (badBand < 0 || badValue < 0) break;
        int16_t& v = f.bands[badBand][badValue];
        // Only non-run tokens are reported, so v is not 0 and each pass brings it closer; on
        // reaching 0 it joins any neighbouring zeros in one run.
        v = static_cast<int16_t>(v > 0 ? v - 1 : v + 1);
    }
    // Cannot happen with in-range planes; an empty picture is still a valid field.
    f.Reset(bPal);
    f.nParity = nParity & 1;
    AssembleField(f, out, nullptr, WAVELET_CODER_AUTO, nullptr, nullptr);
    return out;
}

void CWaveletEncoder::RgbToYCbCr(const uint32_t* pRgb, int nHeight, std::vector<uint8_t>& y, std::vector<uint8_t>& cb,
                                 std::vector<uint8_t>& cr) {
    const int W = WAVELET_FIELD_WIDTH;
    y.assign(static_cast<size_t>(W) * nHeight, 0);
    cb.assign(static_cast<size_t>(W / 2) * nHeight, 0);
    cr.assign(static_cast<size_t>(W / 2) * nHeight, 0);
    auto clampByte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int r = 0; r < nHeight; ++r) {
        for (int k = 0; k < W / 2; ++k) {
            double sb = 0, sr = 0;
            for (int p = 0; p < 2; ++p) {
                const uint32_t px = pRgb[static_cast<size_t>(r) * W + 2 * k + p];
                const double R = ((px >> 16) & 0xFF) / 255.0, G = ((px >> 8) & 0xFF) / 255.0, B = (px & 0xFF) / 255.0;
                // White gives 16 + 65.481 + 128.553 + 24.966 = 235 and black 16; for greys the
                // chroma factors cancel, leaving 128.
                y[static_cast<size_t>(r) * W + 2 * k + p] = clampByte(16 + 65.481 * R + 128.553 * G + 24.966 * B);
                sb += 128 - 37.797 * R - 74.203 * G + 112.0 * B;
                sr += 128 + 112.0 * R - 93.786 * G - 18.214 * B;
            }
            cb[static_cast<size_t>(r) * (W / 2) + k] = clampByte(sb / 2);
            cr[static_cast<size_t>(r) * (W / 2) + k] = clampByte(sr / 2);
        }
    }
}

std::vector<uint8_t> CWaveletEncoder::EncodeRgb(const uint32_t* pRgb, bool bPal, int nQuantiser, int nParity) {
    std::vector<uint8_t> y, cb, cr;
    // pRgb must hold 720 x 288 pixels for PAL and 720 x 243 otherwise.
    RgbToYCbCr(pRgb, bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT, y, cb, cr);
    return EncodeYCbCr(y.data(), cb.data(), cr.data(), bPal, nQuantiser, nParity);
}
