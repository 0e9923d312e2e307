/*
 * Pairs a cursor over borrowed bytes with a growing buffer: what a writer call appends, the reader
 * call of the same name takes back, provided both sides keep the same order. A read that fails
 * leaves the position where it was, so callers can chain reads with && and stop at the first
 * false. The Load and Store helpers at the end do the same conversions on bare pointers, where the
 * caller must vouch for the length.
 */
#pragma once
// Little-endian field-by-field reading and writing of binary files and wire
// records. A reader never reads past what it was given: every getter checks the
// bytes that are really left and reports failure instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Holds a pointer and no copy, so the data must outlive the reader. m_nPos never exceeds m_nSize,
// which keeps the subtraction in Remaining from wrapping.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : m_pData(static_cast<const uint8_t*>(data)), m_nSize(size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    size_t Pos() const { return m_nPos; }
    size_t Size() const { return m_nSize; }
    size_t Remaining() const { return m_nSize - m_nPos; }
    bool AtEnd() const { return m_nPos == m_nSize; }
    const uint8_t* Current() const { return m_pData + m_nPos; }

    bool Seek(size_t pos) {
        // The position just past the last byte is allowed and means the end.
        if (pos > m_nSize) return false;
        m_nPos = pos;
        return true;
    }
    bool Skip(size_t n) {
        // Compares with what is left instead of adding n to the position, since that sum could
        // wrap for a huge n.
        if (n > Remaining()) return false;
        m_nPos += n;
        return true;
    }
    bool U8(uint8_t& v) {
        if (Remaining() < 1) return false;
        v = m_pData[m_nPos++];
        return true;
    }
    bool U16(uint16_t& v) {
        if (Remaining() < 2) return false;
        v = static_cast<uint16_t>(m_pData[m_nPos] | (m_pData[m_nPos + 1] << 8));
        m_nPos += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Remaining() < 4) return false;
        // Each byte is widened before shifting; as a plain int, a top byte of 0x80 or more would
        // be shifted into the sign bit.
        v = static_cast<uint32_t>(m_pData[m_nPos]) | (static_cast<uint32_t>(m_pData[m_nPos + 1]) << 8) |
            (static_cast<uint32_t>(m_pData[m_nPos + 2]) << 16) | (static_cast<uint32_t>(m_pData[m_nPos + 3]) << 24);
        m_nPos += 4;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u;
        if (!U32(u)) return false;
        // Keeps the bit pattern: 0xFFFFFFFF reads as -1.
        v = static_cast<int32_t>(u);
        return true;
    }
    bool U64(uint64_t& v) {
        uint32_t lo, hi;
        // Checked for all 8 bytes up front, so a short input does not lose its low half, and the
        // two reads below cannot fail.
        if (Remaining() < 8) return false;
        U32(lo);
        U32(hi);
        v = (static_cast<uint64_t>(hi) << 32) | lo;
        return true;
    }
    bool Bytes(void* out, size_t n) {
        if (n > Remaining()) return false;
        // memcpy must not get null pointers even for zero bytes, and a default-built reader has
        // one.
        if (n) std::memcpy(out, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }
    bool Bytes(std::vector<uint8_t>& out, size_t n) {
        if (n > Remaining()) return false;
        out.assign(m_pData + m_nPos, m_pData + m_nPos + n);
        m_nPos += n;
        return true;
    }
    bool Text(std::string& out, size_t n) {
        if (n > Remaining()) return false;
        // The length is explicit, so zero bytes inside the text are kept.
        out.assign(reinterpret_cast<const char*>(m_pData + m_nPos), n);
        m_nPos += n;
        return true;
    }
    // A string stored as a 16-bit byte count followed by the bytes, no terminator.
    // maxLen bounds what the caller accepts, beyond what the data holds.
    bool CountedText(std::string& out, size_t maxLen = 0xFFFF) {
        // The count may be read before the text turns out too long. With a count of 5 and 3 bytes
        // left, the position returns to the count and out is unchanged.
        size_t save = m_nPos;
        uint16_t n;
        if (!U16(n) || n > maxLen || !Text(out, n)) {
            m_nPos = save;
            return false;
        }
        return true;
    }

private:
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nPos = 0;
};

class ByteWriter {
public:
    // Mutable access lets a caller move the finished buffer out.
    std::vector<uint8_t>& Data() { return m_Data; }
    const std::vector<uint8_t>& Data() const { return m_Data; }
    size_t Size() const { return m_Data.size(); }

    void U8(uint8_t v) { m_Data.push_back(v); }
    void U16(uint16_t v) {
        m_Data.push_back(static_cast<uint8_t>(v));
        m_Data.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_Data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    // p must not point into this writer's own buffer, as the insert may reallocate it.
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_Data.insert(m_Data.end(), b, b + n);
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); }
    // Counterpart of ByteReader::CountedText; longer texts are cut at 65535 bytes.
    void CountedText(const std::string& s) {
        // The cut counts bytes, so it can fall inside a multi-byte character.
        size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
        U16(static_cast<uint16_t>(n));
        Bytes(s.data(), n);
    }
    void Zeros(size_t n) { m_Data.insert(m_Data.end(), n, 0); }
    // Fills in a value known only later, such as a size. All four bytes from at on must already
    // exist, because nothing is appended here.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_Data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t> m_Data;
};

// Works byte by byte, so p needs no alignment and the host's byte order does not matter.
inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
