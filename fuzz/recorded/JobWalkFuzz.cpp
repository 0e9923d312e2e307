// The record walks of the motion search and the AVI export jobs over an
// arbitrary file: the first byte picks the job and the source kind (type-1610
// or type-1600 block file, clip file), the second the channel mask of the
// blocks; the rest is the records. Block files get a block header on every
// 131,044 bytes of records, clip files a trailer that indexes what the
// record sizes chain together, so most inputs reach the records. Decoding is a
// stand-in that accepts fields with a proper lead and paints a picture from
// their bytes, so the detector, the thumbnails, the timing, the sound and the
// part split all run.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>

#include "platform/ByteIO.h"
#include "recorded/AviExport.h"
#include "recorded/ClipFile.h"
#include "recorded/MotionSearch.h"
#include "recorded/MultiReader.h"
#include "tests/recorded/FakeJobOwner.h"
#include "video/WaveletCodec.h"

namespace {
class CFuzzScreen : public CFakeJobScreen {
public:
    void DrawMotionBlocks(bool, bool, int, int, int, const uint8_t* map, int bx, int by) override {
        volatile uint8_t sink = 0;
        for (int k = 0; k < bx * by; ++k) sink = sink + map[k];
    }
};

class CFuzzOwner : public CFakeJobOwner<CFuzzScreen> {
public:
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int model, int mode) override {
        static const uint8_t lead[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
        if (bytes < 16 || bytes > 0x10000 || std::memcmp(field, lead, 7) != 0 || (field[7] != 0x40 && field[7] != 0x41))
            return WAVELET_BAD_HEADER;
        if (mode == 0 && (model == 1600 || model == 900)) return WAVELET_NO_OUTPUT_WINDOW;
        const size_t n = size_t(704) * size_t(pal ? 281 : 236);
        for (size_t i = 0; i < n; ++i) out[i] = uint32_t(field[8 + (i * 131) % size_t(bytes - 8)]) * 0x01010101u;
        return WAVELET_OK;
    }
};

void WaitJob(MultiReader& r) {
    while (r.IsWorkerRunning()) std::this_thread::yield();
    r.KillThread();
}

const std::string& Folder() {
    static const std::string dir = [] {
        char t[] = "/tmp/qdvr-fuzz-jobs-XXXXXX";
        return std::string(::mkdtemp(t) ? t : "/tmp");
    }();
    return dir;
}


std::vector<uint8_t> BuildFile(int kind, uint16_t mask, const uint8_t* p, size_t n) {
    std::vector<uint8_t> file;
    if (kind != 2) {
        const size_t body = BLOCK_SIZE - BLOCK_HEADER_SIZE;
        for (size_t at = 0; at < n || file.empty(); at += body) {
            std::vector<uint8_t> block(BLOCK_SIZE, 0);
            BlockHeader h;
            h.dwMagic1 = BLOCK_MAGIC_1;
            h.dwMagic2 = BLOCK_MAGIC_2;
            h.wChannelMask = mask;
            h.Write(block.data());
            if (at < n) std::memcpy(block.data() + BLOCK_HEADER_SIZE, p + at, std::min(body, n - at));
            file.insert(file.end(), block.begin(), block.end());
        }
        return file;
    }
    file.assign(p, p + n);
    std::vector<uint32_t> pos;
    for (uint64_t at = 0; at + CLIP_RECORD_HEADER_SIZE <= n && pos.size() < 4096;) {
        pos.push_back(uint32_t(at));
        at += CLIP_RECORD_HEADER_SIZE + LoadLE32(p + at + 24) % (n + 1);
    }
    for (uint32_t v : pos) for (int b = 0; b < 4; ++b) file.push_back(uint8_t(v >> (8 * b)));
    const uint32_t count = uint32_t(pos.size());
    for (int b = 0; b < 4; ++b) file.push_back(uint8_t(count >> (8 * b)));
    const uint8_t tail[12] = {0x4A, 0x06, 0, 0, 'K', 'A', 'V', '_', 'B', 'L', 'C', 'K'};  // model 1610, type 0
    file.insert(file.end(), tail, tail + 12);
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 2 * BLOCK_SIZE) return 0;
    const uint8_t mode = data[0];
    const int kind = mode % 3;  // 0: 1610 block file, 1: 1600 block file, 2: clip file
    const bool pal = (mode & 0x10) != 0;
    const uint16_t mask = uint16_t(data[1] | (data[1] << 8));
    const std::string src = Folder() + (pal ? "/in.603" : "/in.602");
    const std::vector<uint8_t> file = BuildFile(kind, mask, data + 2, size - 2);
    FILE* f = std::fopen(src.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    const int64_t fileSize = int64_t(file.size());

    CFuzzOwner owner;
    if (mode & 0x08) {
        AviExportParams p;
        p.strSourcePath = src;
        p.bPal = pal;
        p.nOutWidth = 320;
        p.nOutHeight = 240;
        p.nChannel = (mode >> 5) & 1;
        p.nSrcWidth = kind == 1 ? 680 : 704;
        p.nSrcHeight = pal ? 281 : 236;
        p.strAviName = "out.avi";
        p.strAviPath = Folder() + "/out.avi";
        p.nSourceSize = fileSize;
        p.codec = (mode & 0x40) ? AviCodec::MotionJpeg : AviCodec::Uncompressed;
        MultiReader r(p, &owner);
        r.SetAviPartLimit(1 << 20);
        bool ok = kind == 0 ? r.StartAviExport() : kind == 1 ? r.StartAviSimpleExport() : r.StartAviClipExport();
        if (ok) WaitJob(r);
        for (int n = 0; n < 64; ++n) ::unlink((Folder() + "/" + AviPartName("out.avi", n)).c_str());
        return 0;
    }
    owner.m_Search.areas.push_back({0, 16, 704, 252});
    owner.m_Search.nHitsPerPage = 4 + (mode >> 6);
    owner.m_Search.bSearching = true;
    MultiReader r(src, &owner, pal, kind == 1 ? 1600 : 1610, fileSize);
    r.SaveSearchStart();
    for (int page = 1; page <= 2; ++page) {
        owner.m_Search.bSearching = true;
        bool ok = kind == 0 ? r.StartMotionSearch1610(page) : kind == 1 ? r.StartMotionSearch1600(page)
                                                                        : r.StartClipMotionSearch(page);
        if (!ok) break;
        WaitJob(r);
        if (owner.m_Search.nNextPageStart.load() == 0) break;
    }
    r.ShowSearchResults(1);
    return 0;
}
