#pragma once
// Generator of recordings for tests, benchmarks and manual checks: block files
// of both record layouts (with and without watermarked records) and clip files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "recorded/RecordFormat.h"

// A valid field whose 42 bands are all empty. id lands in field bytes 12..15,
// header bytes that the decoder keeps without interpreting them, so a test
// decoder can tell the fields apart. parity is 0x40 or 0x41.
std::vector<uint8_t> MakeEmptyBandField(uint32_t id, uint8_t parity = 0x40);
// The id of a field made by MakeEmptyBandField (0 when too short).
uint32_t EmptyBandFieldId(const uint8_t* field, size_t size);
// A field made by the wavelet encoder from the test picture of that seed.
std::vector<uint8_t> MakeEncodedField(uint32_t seed, bool pal, int parity = 0, int quantiser = 2048);

struct GenRecord {
    uint8_t nChannel = 0;
    int nPartner = -1;  // type 1610: -1 single-channel, else the partner channel
    uint8_t nInterval = 33;
    uint32_t dwSeconds = 1136350000;
    uint32_t dwMicroseconds = 0;
    uint16_t wStatus = 1;
    uint8_t nFlags = 0;
    std::vector<uint8_t> audio;
    std::vector<uint8_t> video;
    bool bWatermark = false;  // type 1610: store the integrity value ("WWFD")
    // Raw sizes written into the header instead of the real ones (corrupt records).
    int64_t nForceVideoSize = -1;
    int64_t nForceAudioSize = -1;
};

// Where a record was placed.
struct GenPlacement {
    uint32_t nBlock = 0;
    uint32_t nOffset = 0;  // inside the block
};

class CBlockFileBuilder {
public:
    // out: blocks are written there as they are finished; else kept in memory.
    explicit CBlockFileBuilder(int dvrType, FILE* out = nullptr);

    // Appends to the current block, starting a new one when it does not fit.
    // False when the record cannot fit even an empty block, or the watermark
    // could not be stored.
    bool Add(const GenRecord& rec, GenPlacement* where = nullptr);
    // Whether the record still fits the current block.
    bool Fits(const GenRecord& rec) const;
    // Closes the current block (also an empty one when nothing is in it yet).
    void EndBlock();
    // Closes a block still open and returns the file (empty when written to a FILE).
    std::vector<uint8_t> Finish();
    uint32_t BlockCount() const { return m_nBlocks + (m_bOpen ? 1 : 0); }
    bool Failed() const { return m_bFailed; }

private:
    void OpenBlock();
    int m_nType;
    FILE* m_pOut;
    std::vector<uint8_t> m_File;
    std::vector<uint8_t> m_Block;
    bool m_bOpen = false;
    bool m_bFailed = false;
    uint32_t m_nBlocks = 0;
    uint32_t m_nUsed = 0;
    uint32_t m_nCount = 0;
    int32_t m_nLast = -1;
    uint16_t m_wMask = 0;
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A record of a clip file to generate.
struct GenClipRecord {
    int nChannel = 0;
    uint8_t nPartner = 0;  // equal to the channel: single-channel field
    uint16_t wStatus = 1;
    std::string strTimeText = "2006/03/04   05:06:07";
    std::vector<uint8_t> data;
};
// Writes a clip into folder with the clip writer; returns its path, empty on failure.
std::string WriteClip(const std::string& folder, const std::vector<GenClipRecord>& records, uint16_t modelCode,
                      bool watermark, bool pal = false, uint16_t saveMask = 0xFFFF);
