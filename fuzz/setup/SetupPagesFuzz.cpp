// A reply frame through the parser of one page, picked by the first byte,
// then the texts and frames the page builds from what it read: what comes
// from a unit must never push a table, a text or a frame past its limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/BackupSetupModel.h"
#include "setup/CameraSetupModel.h"
#include "setup/CovertSetupModel.h"
#include "setup/DateTimeSetupModel.h"
#include "setup/DisplaySetupModel.h"
#include "setup/HddSetupModel.h"
#include "setup/MailSetupModel.h"
#include "setup/RecordSetupModel.h"

namespace {
void Check(bool ok) {
    // The trap ends the process, which the fuzzer records as a crash together with the input.
    if (!ok) __builtin_trap();
}

// Frames built for sending hold two digits a byte and fit one length byte
// (the title frame carries FF whatever its size).
void CheckFrame(const std::string& f) {
    // At least three bytes (6 digits) and at most 259 bytes (518 digits).
    Check(f.size() % 2 == 0 && f.size() >= 6 && f.size() <= (3 + 256) * 2);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The low seven bits pick the page and the top bit the 910 in place of the 1610: 0x82 is case
    // 2 as a 910. The pages that get no SetConnection call ignore the model.
    const uint8_t pick = data[0];
    const bool nine = pick & 0x80;
    const int model = nine ? 910 : 1610;
    std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (pick & 0x7F) {
        case 0: {
            CCovertSetupModel p;
            // The first argument is null, so the parser and the frame builder must manage without
            // it.
            p.SetConnection(nullptr, 0, 0, 0, model, "");
            p.ParsePropertyBlock(0x51, reply);
            p.All(CCovertSetupModel::kMonitor);
            CheckFrame(p.UpdateFrame());
            break;
        }
        case 1:
        case 2:
        case 3: {
            CCameraSetupModel p;
            p.SetConnection(nullptr, 0, 0, 0, model, "");
            static constexpr int kCodes[] = {0x60, 0x62, 0x30};
            // Picks 1, 2 and 3 become block codes 0x60, 0x62 and 0x30; the same page must take any
            // of them as its first block.
            p.ParsePropertyBlock(kCodes[(pick & 0x7F) - 1], reply);
            for (const auto& t : p.m_strTitle) Check(t.size() <= CCameraSetupModel::kTitleBytes);
            for (const auto& f : p.UpdateFrames()) CheckFrame(f);
            break;
        }
        case 4: {
            CHddSetupModel p;
            p.ParsePropertyBlock(0x6C, reply);
            Check(p.m_Disks.size() <= CHddSetupModel::kMaxDisks);
            const auto rows = p.Rows();
            // The row list may be one longer than the disk table.
            Check(rows.size() <= CHddSetupModel::kMaxDisks + 1);
            for (const auto& r : rows) Check(r.capacity.arg.size() < 32 && r.free.arg.size() < 32);
            CheckFrame(p.UpdateFrame());
            break;
        }
        case 5:
        case 6: {
            CMailSetupModel p;
            if ((pick & 0x7F) == 5) {
                // Pick 5 is the server block, pick 6 a single recipient; both end in the same
                // frame check below.
                p.ParsePropertyBlock(0x6E, reply);
                Check(p.m_strSmtpServer.size() <= CMailSetupModel::kMaxServer);
            } else {
                // The recipient index comes from the reply's own first byte.
                const size_t index = reply.empty() ? 0 : static_cast<uint8_t>(reply[0]);
                // The index can be anything up to 255 and is passed on unchecked, so the parser
                // itself has to keep the table within kMaxRecipients. An empty reply starts at 0,
                // because substr(1) on an empty view would throw.
                p.ParsePropertyBlock(0x6F, reply.substr(reply.empty() ? 0 : 1), index);
                Check(p.m_Users.size() <= CMailSetupModel::kMaxRecipients);
                for (const auto& u : p.m_Users)
                    Check(u.name.size() <= CMailSetupModel::kMaxName &&
                          u.address.size() <= CMailSetupModel::kMaxAddress);
            }
            for (const auto& f : p.UpdateFrames()) CheckFrame(f);
            break;
        }
        case 7:
        case 8: {
            CBackupSetupModel p;
            p.SetConnection(nullptr, 0, 0, 0, model, "");
            // The status is then turned into text whatever value the parser left in it, so
            // StatusText has to cope with odd values as well.
            p.ParsePropertyBlock((pick & 0x7F) == 7 ? 0x93 : 0x94, reply);
            (void)CBackupSetupModel::StatusText(p.m_nBackupStatus);
            for (const auto& f : p.UpdateFrames()) CheckFrame(f);
            break;
        }
        case 9:
        case 10:
        case 11: {
            // The time source is fixed at one point, so an input gives the same result on each run
            // and a crash can be replayed.
            CDateTimeSetupModel p([] { return std::chrono::steady_clock::time_point{}; });
            static constexpr int kCodes[] = {0x90, 0x91, 0x92};
            p.ParsePropertyBlock(kCodes[(pick & 0x7F) - 9], reply);
            Check(p.m_strTimeServer.size() <= CDateTimeSetupModel::kMaxServer);
            (void)p.ShownDateTime();
            (void)p.UpdateRefusal();
            p.ClampInterval();
            // The range is required only once ClampInterval has run, not straight after the parse.
            Check(p.m_nSyncInterval >= 3 && p.m_nSyncInterval <= 1440);
            // Set by hand, as no user edits the page here, so that the frames are built with the
            // date and time marked as changed.
            p.m_bDateTimeChanged = true;
            for (const auto& f : p.UpdateFrames()) CheckFrame(f);
            break;
        }
        case 12:
        case 13:
        case 14:
        case 15: {
            CDisplaySetupModel p;
            p.SetConnection(nullptr, 0, 0, 0, model, "");
            static constexpr int kCodes[] = {0x64, 0x66, 0x68, 0x6A};
            p.ParsePropertyBlock(kCodes[(pick & 0x7F) - 12], reply);
            // The limits amount to 9 bits for each interval and 4 bits for the spot input,
            // whatever the reply held.
            Check(p.m_wSeqInterval < 512 && p.m_wSpotInterval < 512 && p.m_bySpotInput < 16);
            for (const auto& f : p.UpdateFrames()) CheckFrame(f);
            // Neither 97 nor 61 divides evenly by 2, 3 or 4, so rounding in the layout comes into
            // play; each tile must still end inside the area.
            for (int s = 0; s < CDisplaySetupModel::kScreens; ++s)
                for (const auto& t : p.Preview(s, 97, 61))
                    Check(t.x >= 0 && t.y >= 0 && t.x + t.w <= 97 && t.y + t.h <= 61);
            break;
        }
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
        case 33: {
            // 16..24 as a 1610 or 910, 25..33 as a 1600 or 900 (areas of 12 rows).
            const int idx = (pick & 0x7F) - 16;
            CRecordSetupModel p;
            // Pick 26 gives idx 10: a 1600, or a 900 with the top bit set, and code 0x13 from
            // kCodes[1]. The nine codes thus run once for each model group.
            p.SetConnection(nullptr, 0, 0, 0, idx < 9 ? (nine ? 910 : 1610) : (nine ? 900 : 1600), "");
            static constexpr int kCodes[] = {0x12, 0x13, 0x16, 0x17, 0x20, 0x21, 0x74, 0x75, 0x7A};
            p.ParsePropertyBlock(kCodes[idx % 9], reply);
            for (const auto& n : p.m_strAlarmName) Check(n.size() <= CRecordSetupModel::kNameBytes);
            // Only one block was parsed, so all three are marked as read by hand. Flipping a bit
            // in the pre-record value and in the first area row then makes the state differ from
            // what the parser left, before the frames are built from it.
            p.m_bCommonRead = p.m_bMotionRead = p.m_bAlarmRead = true;
            p.m_byPreRecordRead ^= 1;
            p.m_wAreaRows[0][0] ^= 1;
            for (const auto& f : p.UpdateFrames()) CheckFrame(f);
            break;
        }
        // Picks 34 to 127 name no page and do nothing.
        default:
            break;
    }
    return 0;
}
