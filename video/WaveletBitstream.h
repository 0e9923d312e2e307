#pragma once
// First decoding stage of a wavelet field: from the field bytes to the 42
// arrays of quantised coefficients and their quantisers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/WaveletTables.h"

// One sub-band of the current field.
struct BandInfo {
    int nComponent = 0;
    int nLevel = 0;
    WaveletBandKind kind = BAND_H;
    int nWidth = 0;
    int nHeight = 0;
    int16_t* pCoef = nullptr;  // nWidth x nHeight, row by row
    uint16_t nQuantiser = 0;
};

// Reads the field as 32-bit little-endian words, bits from the top of each
// word, with a 32-bit left-aligned buffer refilled one word at a time. A word
// of all ones is a delimiter only when a word follows that is not all ones.
class CFieldBitReader {
public:
    void Start(const uint8_t* pBytes, int nBytes) {
        m_pBytes = pBytes;
        m_nWords = nBytes > 0 ? nBytes / 4 : 0;
        m_nNext = 0;
        m_nBuf = 0;
        m_nBits = 0;
        m_nBlock = -1;
    }
    int WordCount() const { return m_nWords; }
    int NextWord() const { return m_nNext; }
    bool WordsLeft() const { return m_nNext < m_nWords; }
    int& BlockCounter() { return m_nBlock; }

    uint32_t Word(int i) const {
        const uint8_t* p = m_pBytes + 4 * static_cast<size_t>(i);
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    bool IsDelimiter(int i) const {
        return i < m_nWords && Word(i) == 0xFFFFFFFFu && i + 1 < m_nWords && Word(i + 1) != 0xFFFFFFFFu;
    }

    // n from 1 to 16. Returns 0 or a block error code (2 delimiter, 4 no words).
    int Read(int n, uint32_t& v) {
        if (m_nBits >= n) {
            v = m_nBuf >> (32 - n);
            m_nBuf <<= n;
            m_nBits -= n;
            return 0;
        }
        if (m_nNext >= m_nWords) return 4;
        if (IsDelimiter(m_nNext)) return 2;
        const uint32_t w = Word(m_nNext++);
        const int need = n - m_nBits;
        const uint32_t high = m_nBits ? (m_nBuf >> (32 - m_nBits)) << need : 0;
        v = high | (w >> (32 - need));
        m_nBuf = w << need;
        m_nBits = 32 - need;
        return 0;
    }
    int Skip(int n) {
        uint32_t v;
        return Read(n, v);
    }
    // Next 16 bits, not consumed; bits past the last word read as 0.
    uint32_t Peek16() const {
        if (m_nBits >= 16) return m_nBuf >> 16;
        const uint32_t w = m_nNext < m_nWords ? Word(m_nNext) : 0;
        const uint32_t buf = m_nBits ? m_nBuf : 0;
        return (buf | (w >> m_nBits)) >> 16;
    }
    void Drop() {
        m_nBuf = 0;
        m_nBits = 0;
    }
    // Returns 0 or error 3 when the next word is not a delimiter.
    int ExpectDelimiter() {
        Drop();
        if (!IsDelimiter(m_nNext)) return 3;
        ++m_nNext;
        return 0;
    }
    void SeekDelimiter() {
        Drop();
        while (m_nNext < m_nWords && !IsDelimiter(m_nNext)) ++m_nNext;
    }

    // Raw state, for the coders' inner loops that keep it in registers.
    struct State {
        const uint8_t* pBytes;
        int nWords;
        int nNext;
        uint32_t nBuf;
        int nBits;
    };
    State Save() const { return {m_pBytes, m_nWords, m_nNext, m_nBuf, m_nBits}; }
    void Restore(const State& s) {
        m_nNext = s.nNext;
        m_nBuf = s.nBuf;
        m_nBits = s.nBits;
    }

private:
    const uint8_t* m_pBytes = nullptr;
    int m_nWords = 0;
    int m_nNext = 0;
    uint32_t m_nBuf = 0;
    int m_nBits = 0;
    int m_nBlock = -1;
};

// The bands of one field and what its header said. Coefficient storage is
// allocated once for the larger (PAL) layout and reused for every field.
struct WaveletFieldBands {
    WaveletFieldBands();
    // Shapes and array pointers for the standard. The arrays are cleared by
    // the decode (each band just before its block).
    void Layout(bool bPal);

    std::array<BandInfo, WAVELET_BAND_COUNT> bands;
    bool bPal = true;
    int nParity = 0;
    uint8_t header[14] = {};
    int nBytesConsumed = 0;
    int nFailedBlock = 0;  // block counter when a block failed
    std::vector<int16_t> storage;
};

// Reads the header and the 42 blocks. Returns 1, or the failure status (6,
// 8..13). bands must have been laid out for the field's standard; afterwards
// every coefficient is one decoded or 0.
int WaveletDecodeBands(const uint8_t* pField, int nBytes, WaveletFieldBands& bands);

// The same through the plain word reader and bisection, symbol by symbol:
// slower, kept to check the fast loops against.
int WaveletDecodeBandsReference(const uint8_t* pField, int nBytes, WaveletFieldBands& bands);
