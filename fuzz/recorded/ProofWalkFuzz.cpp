// Arbitrary bytes as a file to prove, both as a downloaded block file and as
// a watermarked clip: every finding must point inside the field buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recorded/RemoteDownloadRecord.h"
#include "recorded/WatermarkProof.h"

namespace {
// Two blocks of watermarked records, as a download writes them.
std::vector<uint8_t> Template() {
    // The field comes to 352 bytes: 8 lead bytes, zeros up to 24, then 41 groups of 8.
    std::vector<uint8_t> field = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x40};
    field.resize(24, 0);
    for (int b = 0; b < 41; ++b) field.insert(field.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x8F});
    std::vector<uint8_t> out;
    CDownloadBlockPacker packer(0x0003);
    for (int blk = 0; blk < 2; ++blk) {
        packer.Clear();
        for (int k = 0; k < 3; ++k) {
            // The three records differ in length: 72 + 10 * k bytes go before the field, and byte
            // 12 holds the extra 10 * k. Bytes 8 and 9 hold the field size low byte first, so 352
            // is stored as 0x60, 0x01.
            std::vector<uint8_t> rec(72 + 10 * k, 0);
            std::memcpy(rec.data(), "WLFD", 4);
            rec[4] = uint8_t(k);
            rec[8] = uint8_t(field.size());
            rec[9] = uint8_t(field.size() >> 8);
            rec[12] = uint8_t(10 * k);
            rec.insert(rec.end(), field.begin(), field.end());
            BackupRecord r;
            ReadBackupRecord(rec.data(), rec.size(), r);
            packer.Add(r);
        }
        uint8_t* block = packer.FinishBlock();
        // Marked before the copy, so the template holds the marks; copied before the next round
        // clears the packer.
        WatermarkBlockRecords(block);
        out.insert(out.end(), block, block + BLOCK_SIZE);
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> kTemplate = Template();
    std::vector<uint8_t> file;
    if (size > 0 && (data[0] & 1)) {
        // Changes to a good file: 3 offset bytes and a value each, then a new length.
        file = kTemplate;
        size_t i = 1;
        // At most 64 edits (i = 1, 5, ... 253). XOR with 0 leaves a byte as it was.
        for (; i + 4 <= size && i < 1 + 4 * 64; i += 4) {
            size_t off = (size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) % file.size();
            file[off] ^= data[i + 3];
        }
        // The new length needs three bytes after the last edit, otherwise the file keeps its size.
        // An 8-byte input is one flag byte, one edit and one length. The + 1 lets the full length
        // come up too; the file never grows.
        if (i + 3 <= size) file.resize((size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) % (file.size() + 1));
    } else {
        file.assign(data, data + size);
    }
    // Reads like a file: short at the end, 0 past it. Comparing n with what is left avoids an
    // overflow in off + n.
    auto readAt = [&](uint64_t off, void* buf, size_t n) -> size_t {
        if (off >= file.size()) return 0;
        size_t k = n < file.size() - off ? n : size_t(file.size() - off);
        std::memcpy(buf, file.data() + off, k);
        return k;
    };
    ProofWalkHooks hooks;
    int found = 0;
    hooks.percent = [](int p) {
        if (p < 0 || p > 100) __builtin_trap();
    };
    // Reads every byte of the field, so a length that runs past the buffer shows up under a memory
    // checker; the volatile sink keeps the loop from being optimised away.
    hooks.modified = [&](const ProofFinding& f, bool) {
        ++found;
        if (f.nField > 0x10000 || (f.nField && !f.pField)) __builtin_trap();
        uint8_t x = 0;
        for (size_t i = 0; i < f.nField; ++i) x = uint8_t(x ^ f.pField[i]);
        volatile uint8_t sink = x;
        (void)sink;
    };
    ProofWalkResult b = WalkBlockProof(file.size(), readAt, hooks);
    if (b.nModified != found) __builtin_trap();
    if (file == kTemplate && (b.nModified != 0 || !b.bReachedEnd)) __builtin_trap();  // a good file proves
    // Both walks share the hooks and this counter, so it starts again from zero.
    found = 0;
    ProofWalkResult c = WalkClipProof(file.size(), readAt, hooks);
    if (c.nModified != found) __builtin_trap();
    return 0;
}
