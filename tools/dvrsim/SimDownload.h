#pragma once
// The remote download side of a unit: Connect, Backuptime, the "D0" size Get
// and the record stream "Channel<mask|0x30000>Direct0Accel0". The unit's
// recording is continuous: every channel it has, `download.fps` fields a second
// (default 1), each record with `download.audio` audio bytes (default 0).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSimUnit;

// Fault switches, "fault.download.<key>" in the config or the /dvrsim request.
struct SimDownloadFaults {
    std::string strBackupAnswer = "ok";  // backup_answer: ok, -4 (once, then ok), -6, -7 or any code
    std::string strSizeForm = "frame";   // size_form: frame (as a setup Get), fixed (at the legacy place), none
    long long nSize = -1;                // size: the size to answer; -1 the range's size
    bool bSizeNegative = false;          // size_negative: answer a negative size
    int nOversizeAt = -1;                // oversize_at: this record claims 65,537 video bytes (and carries them)
    int nGarbageTagAt = -1;              // garbage_tag_at: this record's tag is not a record tag
    int nRetryAt = -1;                   // retry_at: "-4" once when this record is next
    bool bReconnectAlways = false;       // reconnect_always: every stream request gets "-4"
    int nUnknownAt = -1;                 // unknown_at: "-9" with a record body once when this record is next
    int nTruncateAt = -1;                // truncate_at: this record's body is cut in half and the connection closed
    int nTiny = -1;                      // tiny: the range is this many records of small empty fields
    int nEndAfter = -1;                  // end_after: "-1" after this many records
};

bool ApplySimDownloadKey(SimDownloadFaults& f, std::string_view key, std::string_view value, std::string& why);

// The bodies of the records a unit served with "ok", in order (at most 20,000).
std::vector<std::vector<uint8_t>> SimDownloadServed(CSimUnit& unit);
// The last Backuptime request's range as the unit took it.
struct SimBackupRange {
    bool bSet = false;
    int64_t nStart = 0, nEnd = 0;  // wall-clock seconds
    bool bEventPartition = false;
    uint16_t wMask = 0;
};
SimBackupRange SimDownloadRange(CSimUnit& unit);
