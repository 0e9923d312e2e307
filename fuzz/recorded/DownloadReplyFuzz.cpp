// One stream reply of a remote download (raw headers, blank line, body):
// its code, the size answer, the record reader, and the packing of what it
// accepts into a block, which is then watermarked and walked.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recorded/RemoteDownloadRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t end = all.find("\r\n\r\n");
    size_t split = end == std::string_view::npos ? size : end + 4;
    std::string_view headers = all.substr(0, split);
    // Exact-size copy of the body so any read past it is caught.
    std::vector<uint8_t> body(data + split, data + size);

    ClassifyBackupReply(headers);
    std::string answer = BackupSizeAnswer(headers);
    if (!answer.empty() && answer.size() != 16) __builtin_trap();
    BackupSizeFromAnswer(answer);

    static CDownloadBlockPacker packer(0xFFFF);
    packer.Clear();
    // The body as a run of records, as many replies would bring them.
    size_t at = 0;
    while (at < body.size()) {
        BackupRecord rec;
        if (ReadBackupRecord(body.data() + at, body.size() - at, rec) != BackupRecordStatus::Ok) break;
        if (rec.Size() > BACKUP_MAX_RECORD || rec.Size() > body.size() - at) __builtin_trap();
        if (!packer.Fits(rec.Size())) {
            if (packer.RecordCount() == 0) __builtin_trap();
            packer.Clear();
        }
        packer.Add(rec);
        at += rec.Size();
    }
    uint8_t* block = packer.FinishBlock();
    WatermarkBlockRecords(block);
    int n = WalkBlockForward(block, BLOCK_SIZE, DVR_TYPE_1610, nullptr);
    if (uint32_t(n) != packer.RecordCount()) __builtin_trap();
    return 0;
}
