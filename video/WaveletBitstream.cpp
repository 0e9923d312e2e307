#include "video/WaveletBitstream.h"

#include <algorithm>

namespace {

constexpr int kStorageValues = WAVELET_FIELD_WIDTH * WAVELET_PAL_HEIGHT * 2;  // Y plus two half-width planes

inline int DecodeSymbol(FieldBitReader& r, const HuffmanDecodeTable& t, int& nSymbol) {
    const HuffmanDecodeEntry& e = t.entries[t.Lookup(r.Peek16())];
    nSymbol = e.nSymbol;
    return r.Skip(e.nLength);
}

// Coefficient coder 0: direct values -123..123, short runs, escapes.
int DecodeCoder0(FieldBitReader& r, const HuffmanDecodeTable& t, BandInfo& band) {
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0;
    while (pos < total) {
        int s;
        if (int e = DecodeSymbol(r, t, s)) return e;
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

// Coefficient coder 1, the modeller: small values, runs up to 59, long runs
// and two value escapes.
int DecodeCoder1(FieldBitReader& r, const HuffmanDecodeTable& t, BandInfo& band) {
    int16_t* a = band.pCoef;
    const int total = band.nWidth * band.nHeight;
    int pos = 0;
    while (pos < total) {
        int s;
        if (int e = DecodeSymbol(r, t, s)) return e;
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
    std::fill(storage.begin(), storage.begin() + (p - storage.data()), int16_t{0});
    nParity = 0;
    nBytesConsumed = 0;
    nFailedBlock = 0;
}

int WaveletDecodeBands(const uint8_t* pField, int nBytes, WaveletFieldBands& out) {
    FieldBitReader r;
    r.Start(pField, pField ? nBytes : 0);
    int status = ReadHeader(r, out);
    if (status != 1) {
        out.nBytesConsumed = 4 * r.NextWord();
        return status;
    }
    int err = 0;
    for (int k = 0; k < WAVELET_BAND_COUNT && !err; ++k) {
        BandInfo& band = out.bands[g_WaveletBandOrder[k]];
        const int b = g_WaveletBandOrder[k];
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
            err = DecodeCoder0(r, WaveletDecodeTable(0), band);
        } else if (type == 0x83 || type == 0x84) {
            err = DecodeCoder1(r, WaveletDecodeTable(b % 3 == 0 ? 1 : 2), band);
        } else {
            err = WAVELET_ERR_BAD_BLOCK_HEADER;
        }
    }
    out.nBytesConsumed = 4 * r.NextWord();
    out.nFailedBlock = r.BlockCounter();
    return err ? err + 7 : 1;
}
