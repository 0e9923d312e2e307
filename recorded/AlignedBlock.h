#pragma once
// A page-aligned buffer for whole-block reads: the kernel copies a 128 KiB
// block into page-aligned memory markedly faster than into a heap vector's
// (which sits 16 bytes past a page start).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

class CAlignedBlock {
public:
    static constexpr size_t ALIGNMENT = 4096;

    explicit CAlignedBlock(size_t nBytes)
        : m_nBytes(nBytes),
          m_pData(static_cast<uint8_t*>(std::aligned_alloc(ALIGNMENT, RoundUp(nBytes)))) {
        if (!m_pData) throw std::bad_alloc();
        std::memset(m_pData, 0, nBytes);
    }
    ~CAlignedBlock() { std::free(m_pData); }
    CAlignedBlock(const CAlignedBlock&) = delete;
    CAlignedBlock& operator=(const CAlignedBlock&) = delete;

    uint8_t* data() { return m_pData; }
    const uint8_t* data() const { return m_pData; }
    size_t size() const { return m_nBytes; }

private:
    // aligned_alloc wants a multiple of the alignment.
    static size_t RoundUp(size_t n) { return n == 0 ? ALIGNMENT : (n + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT; }

    size_t m_nBytes;
    uint8_t* m_pData;
};
