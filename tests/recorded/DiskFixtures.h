#pragma once
// Raw disk images for the disk tests: generated into a temporary folder and
// read back through the scan with a decoder that knows the generated fields.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recorded/HddReader.h"
#include "tests/recorded/PlaybackFakes.h"
#include "tools/recgen/RawDiskImage.h"

// Accepts the generated fields (delimiter and parity word first); pal says
// which standard it takes, -1 both.
inline FieldDecodeFn FakeFieldDecoder(int onlyPal = -1) {
    return [onlyPal](uint8_t* field, int bytes, uint32_t* out, bool pal, int) {
        static const uint8_t lead[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
        if (onlyPal >= 0 && int(pal) != onlyPal) return int(WAVELET_BAD_HEADER);
        if (bytes < 16 || std::memcmp(field, lead, 7) != 0 || (field[7] != 0x40 && field[7] != 0x41))
            return int(WAVELET_BAD_HEADER);
        out[0] = EmptyBandFieldId(field, size_t(bytes));
        return int(WAVELET_OK);
    };
}

// One record of a generated disk block.
inline GenRecord DiskRecord(int channel, uint32_t id, uint16_t status = 1, int partner = -1, uint32_t seconds = 1136350000) {
    GenRecord r;
    r.nChannel = uint8_t(channel);
    r.nPartner = partner;
    r.wStatus = status;
    r.dwSeconds = seconds;
    r.video = MakeEmptyBandField(id);
    return r;
}

// Blocks of nRecs single-channel records of channel 0..nChannels-1 whose ids
// are 1000 x (block + 1) + record (RecId), as the block-file tests use.
inline std::vector<std::vector<GenRecord>> IdBlocks(int nBlocks, int nRecs = 2, int nChannels = 1) {
    std::vector<std::vector<GenRecord>> blocks(static_cast<size_t>(nBlocks));
    for (int b = 0; b < nBlocks; ++b)
        for (int k = 0; k < nRecs; ++k)
            blocks[size_t(b)].push_back(DiskRecord(k % nChannels, RecId(b, k), 1, -1, 1136350000u + uint32_t(b * 10 + k)));
    return blocks;
}

// The disk of one image, through the scan; nullptr when it was refused.
inline std::shared_ptr<HddReader> ScanOne(const std::string& path, std::string* why = nullptr,
                                          const FieldDecodeFn& decode = FakeFieldDecoder()) {
    return ProbeDvrDisk(path, decode, why);
}
