/*
 * Makes synthetic fields, block files and clips. CBlockFileBuilder fills one block at a time in a
 * zeroed buffer: Add copies records in behind the space kept for the header, and EndBlock fills in
 * that header and passes the block to the FILE or to the growing memory copy. The open block's
 * offset, count, last record and channel mask are shared by these methods and start afresh with
 * each block. Finish has to be the last call, as it closes a block still open. Clips bypass the
 * builder and go record by record through CClipWriter.
 */
#include "tools/recgen/RecGen.h"

#include <cstring>

#include "platform/ByteIO.h"
#include "recorded/ClipWriter.h"
#include "video/WaveletEncoder.h"

std::vector<uint8_t> MakeEmptyBandField(uint32_t id, uint8_t parity) {
    ByteWriter w;
    w.U32(0xFFFFFFFFu);                 // delimiter
    w.U32(uint32_t(parity) << 24);      // header byte 0 (parity) is the word's top byte
    w.U32(0x00000000u);
    w.U32(id);
    w.U32(0x00000000u);
    w.U32(0x8F000000u);                 // first block: empty band, quantiser 0
    // With the six words above, the 41 remaining bands of two words each make 6 + 82 = 88 words,
    // 352 bytes.
    for (int b = 1; b < 42; ++b) {
        w.U32(0xFFFFFFFFu);
        w.U32(0x8F000000u);
    }
    return w.Data();
}

// The id is the fourth word written, so it starts at byte 12 and needs 16 bytes to be read.
uint32_t EmptyBandFieldId(const uint8_t* field, size_t size) { return size >= 16 ? LoadLE32(field + 12) : 0; }

// The encoder gets a bare pointer, so the picture height must follow the same pal flag: 288 lines
// or 243.
std::vector<uint8_t> MakeEncodedField(uint32_t seed, bool pal, int parity, int quantiser) {
    std::vector<uint32_t> picture = MakeWaveletTestPicture(pal ? 288 : 243, seed);
    return CWaveletEncoder::EncodeRgb(picture.data(), pal, quantiser, parity);
}

CBlockFileBuilder::CBlockFileBuilder(int dvrType, FILE* out) : m_nType(dvrType), m_pOut(out) {}

void CBlockFileBuilder::OpenBlock() {
    m_Block.assign(BLOCK_SIZE, 0);
    m_bOpen = true;
    m_nUsed = BLOCK_HEADER_SIZE;
    m_nCount = 0;
    m_nLast = -1;
    m_wMask = 0;
}

// Runs last for a block because count, last offset and mask are final only now. An empty block
// gets count 0 and offset 0.
void CBlockFileBuilder::EndBlock() {
    if (!m_bOpen) OpenBlock();
    BlockHeader bh;
    bh.dwMagic1 = BLOCK_MAGIC_1;
    bh.dwMagic2 = BLOCK_MAGIC_2;
    bh.nRecordCount = static_cast<uint8_t>(m_nCount);
    bh.dwLastRecordOffset = m_nLast < 0 ? 0 : static_cast<uint32_t>(m_nLast);
    bh.wChannelMask = m_wMask;
    bh.Write(m_Block.data());
    if (m_pOut) {
        if (std::fwrite(m_Block.data(), 1, m_Block.size(), m_pOut) != m_Block.size()) m_bFailed = true;
    } else {
        m_File.insert(m_File.end(), m_Block.begin(), m_Block.end());
    }
    ++m_nBlocks;
    m_bOpen = false;
}

bool CBlockFileBuilder::Fits(const GenRecord& rec) const {
    const uint64_t len = uint64_t(RecordHeaderSize(m_nType)) + RECORD_EXT_SIZE + rec.audio.size() + rec.video.size();
    const uint32_t used = m_bOpen ? m_nUsed : BLOCK_HEADER_SIZE;
    return used + len <= BLOCK_SIZE && (!m_bOpen || m_nCount < 255);
}

bool CBlockFileBuilder::Add(const GenRecord& rec, GenPlacement* where) {
    const uint32_t hs = RecordHeaderSize(m_nType);
    const uint64_t len = uint64_t(hs) + RECORD_EXT_SIZE + rec.audio.size() + rec.video.size();
    // Checked before any block is opened or closed, so an oversized record leaves the builder
    // unchanged.
    if (len + BLOCK_HEADER_SIZE > BLOCK_SIZE) return false;
    if (!m_bOpen) OpenBlock();
    if (m_nUsed + len > BLOCK_SIZE || m_nCount >= 255) {
        EndBlock();
        OpenBlock();
    }
    FieldRecordHeader h;
    h.dwTag = TAG_WLFD;
    h.nChannel = rec.nChannel;
    h.nInterval = rec.nInterval;
    // Forced sizes change the header only. The real bytes are still copied and m_nUsed moves by
    // their real length, so the next record's position is unaffected.
    h.dwVideoSize = rec.nForceVideoSize >= 0 ? uint32_t(rec.nForceVideoSize) : uint32_t(rec.video.size());
    h.dwAudioSize = rec.nForceAudioSize >= 0 ? uint32_t(rec.nForceAudioSize) : uint32_t(rec.audio.size());
    h.dwSeconds = rec.dwSeconds;
    h.dwMicroseconds = rec.dwMicroseconds;
    h.nPartner = static_cast<uint8_t>(rec.nPartner < 0 ? rec.nChannel : rec.nPartner);
    h.nFlags = rec.nFlags;
    uint8_t* p = m_Block.data() + m_nUsed;
    uint8_t* video = p + hs + RECORD_EXT_SIZE + rec.audio.size();
    if (!rec.audio.empty()) std::memcpy(p + hs + RECORD_EXT_SIZE, rec.audio.data(), rec.audio.size());
    if (!rec.video.empty()) std::memcpy(video, rec.video.data(), rec.video.size());
    // Needs the filled header and the video already in the block, and comes before h.Write so that
    // the header is stored afterwards.
    if (rec.bWatermark && m_nType != DVR_TYPE_1600) {
        if (!WatermarkBlockRecord(h, video, rec.video.size())) return false;
    }
    h.Write(p, m_nType);
    FieldRecordExt ext;
    // Records are chained backwards: the first holds -1, and the block header points to the last.
    ext.nPrevOffset = m_nLast;
    ext.wStatus = rec.wStatus;
    ext.Write(p + hs);
    if (where) {
        where->nBlock = m_nBlocks;
        where->nOffset = m_nUsed;
    }
    m_nLast = static_cast<int32_t>(m_nUsed);
    m_nUsed += static_cast<uint32_t>(len);
    ++m_nCount;
    // One bit per channel: channel 2 with partner 5 gives 0x24.
    m_wMask = static_cast<uint16_t>(m_wMask | (1u << (rec.nChannel & 15)));
    if (h.nPartner != rec.nChannel) m_wMask = static_cast<uint16_t>(m_wMask | (1u << (h.nPartner & 15)));
    return true;
}

std::vector<uint8_t> CBlockFileBuilder::Finish() {
    if (m_bOpen) EndBlock();
    return std::move(m_File);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // fclose flushes buffered bytes, so its result counts too; it runs even after a short write.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string WriteClip(const std::string& folder, const std::vector<GenClipRecord>& records, uint16_t modelCode,
                      bool watermark, bool pal, uint16_t saveMask) {
    if (records.empty()) return {};
    CClipWriter w;
    if (!w.Open(folder, records.front().strTimeText, pal)) return {};
    for (const auto& r : records) {
        if (w.Write(r.nChannel, r.nPartner, r.wStatus, r.data.data(), static_cast<uint32_t>(r.data.size()),
                    r.strTimeText, saveMask, watermark) != CClipWriter::WRITTEN)
            return {};
    }
    std::string path = w.Path();
    return w.Finish(modelCode, watermark) ? path : std::string();
}
