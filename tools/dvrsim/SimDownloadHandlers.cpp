// The remote download of a unit: "Connect", "Backuptime...", the size Get
// "Get:D0" (answered without credentials: the download sends none) and the
// record stream. The playback stream shares the "Channel" prefix; only a
// request whose channel word carries 0x30000 is a download.
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/ByteIO.h"
#include "platform/LocalTime.h"
#include "tools/dvrsim/SimDownload.h"
#include "tools/dvrsim/SimField.h"
#include "tools/dvrsim/SimSearch.h"
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

// Plays the unit's side of a remote download: Backuptime stores a range, the size Get reports how
// many bytes it will yield, and each successful stream request hands out one record. The requests
// share one DownloadState per unit, which carries the accepted range and the next record number
// between them. Records are not prepared in advance; MakeRecord computes number k from the range,
// the config and the faults, so the size and the stream agree only while these stay unchanged. The
// functions at the end set the faults and let a test read back what was asked for and served.
constexpr const char* kSearch = "/cgi-bin/nph-cgi-search";
// Serving continues past this count; only the copies kept for SimDownloadServed stop, which bounds
// the memory of a long download.
constexpr size_t kMaxServedKept = 20000;
constexpr uint32_t kOversizeVideo = 0x10001;

// The mutex guards all the other members. The two sets hold record numbers whose one-time fault
// has already been answered, so the next request for the same record gets through.
struct DownloadState {
    std::mutex cs;
    SimBackupRange range;
    uint64_t nNext = 0;
    // Not reset when a new range is accepted, unlike the members around it, so the "-4" comes once
    // in the life of this state.
    bool bBackupRetried = false;
    std::set<int> retried, unknownSent;
    std::vector<std::vector<uint8_t>> served;
};

// Accepts a whole string of decimal digits with an optional leading '-'; a plus sign, a blank or
// trailing text fails. The limit of 18 characters keeps v below 10^18, so the multiplication
// cannot overflow. On failure out is left untouched.
bool ParseInt(std::string_view s, long long& out) {
    if (s.empty() || s.size() > 18) return false;
    bool neg = s[0] == '-';
    if (neg) s.remove_prefix(1);
    if (s.empty()) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = neg ? -v : v;
    return true;
}

// A value outside lo..hi is replaced by def, not clamped: with limits 1..30 and default 1, a
// download.fps of 60 gives 1.
int ExtraInt(const CSimUnit& unit, const std::string& key, int def, int lo, int hi) {
    auto it = unit.Config().extra.find(key);
    long long v = 0;
    if (it == unit.Config().extra.end() || !ParseInt(it->second, v) || v < lo || v > hi) return def;
    return static_cast<int>(v);
}

// Channels come out in ascending order, and mask bits beyond the unit's channel count are ignored:
// mask 0x8001 on an 8-channel unit gives channel 0 alone.
std::vector<int> RangeChannels(const CSimUnit& unit, uint16_t mask) {
    std::vector<int> out;
    for (int ch = 0; ch < unit.ChannelCount(); ++ch)
        if (mask & (1u << ch)) out.push_back(ch);
    return out;
}

// Both ends of the range count: seconds 10 to 12 at 2 fields a second on 3 channels make 3 * 2 * 3
// = 18 records. A tiny count replaces this product, and end_after then caps either one, so it
// lowers the announced size as well as the stream.
uint64_t RangeRecords(const CSimUnit& unit, const SimBackupRange& r, const SimDownloadFaults& f) {
    uint64_t total = 0;
    if (f.nTiny >= 0) {
        total = static_cast<uint64_t>(f.nTiny);
    } else if (r.nEnd >= r.nStart) {
        uint64_t fps = static_cast<uint64_t>(ExtraInt(unit, "download.fps", 1, 1, 30));
        total = static_cast<uint64_t>(r.nEnd - r.nStart + 1) * fps * RangeChannels(unit, r.wMask).size();
    }
    if (f.nEndAfter >= 0 && total > static_cast<uint64_t>(f.nEndAfter)) total = static_cast<uint64_t>(f.nEndAfter);
    return total;
}

// Record k of the range: by time, then by channel.
std::vector<uint8_t> MakeRecord(CSimUnit& unit, const SimBackupRange& r, const SimDownloadFaults& f, uint64_t k) {
    // One slot holds one record per channel. With channels {0, 2} and fps 2, k = 3 is slot 1,
    // channel 2, at the start second plus 500000 microseconds; k = 5 is slot 2, channel 2, one
    // second after the start.
    std::vector<int> chans = RangeChannels(unit, r.wMask);
    // Keeps the division and the modulo by chans.size() below from dividing by zero.
    if (chans.empty()) chans.push_back(0);
    const uint64_t fps = static_cast<uint64_t>(ExtraInt(unit, "download.fps", 1, 1, 30));
    const uint64_t slot = k / chans.size();
    const int ch = chans[k % chans.size()];
    const uint32_t sec = static_cast<uint32_t>(r.nStart + static_cast<int64_t>(slot / fps));
    const uint32_t usec = static_cast<uint32_t>((slot % fps) * 1000000 / fps);
    const SimChannelConfig cc = unit.Channel(ch);
    // A missing or out-of-range partner becomes the channel itself. The record carries that
    // number, while the field maker is given -1 for "no partner".
    const int partner = cc.nDualPartner >= 0 && cc.nDualPartner < unit.ChannelCount() ? cc.nDualPartner : ch;

    std::vector<uint8_t> video;
    if (f.nTiny >= 0 || unit.Config().bEmptyFields) {
        MakeEmptyField(static_cast<int>(k & 1), video);
    } else {
        SimFieldRequest req;
        req.nModel = unit.Config().nModel;
        req.nStandard = unit.Config().nStandard;
        req.nChannel = ch;
        req.nPartner = partner == ch ? -1 : partner;
        req.tTime = static_cast<std::time_t>(sec);
        req.nCounter = static_cast<uint32_t>(k);
        req.strUnitName = unit.Config().strName;
        CSimRegistry::Get().FieldMaker()(req, video);
    }
    uint32_t videoSize = static_cast<uint32_t>(video.size());
    // The video is resized along with the claimed size, so the record really carries as many bytes
    // as it announces.
    if (f.nOversizeAt >= 0 && k == static_cast<uint64_t>(f.nOversizeAt)) {
        videoSize = kOversizeVideo;
        video.resize(videoSize, 0);
    }
    const uint32_t audio = static_cast<uint32_t>(ExtraInt(unit, "download.audio", 0, 0, 0x10000));

    ByteWriter w;
    const bool garbage = f.nGarbageTagAt >= 0 && k == static_cast<uint64_t>(f.nGarbageTagAt);
    w.Text(garbage ? "JUNK" : "WLFD");
    w.U8(static_cast<uint8_t>(ch));
    // The interval 1000 / fps has to fit in one byte: 30 gives 33 and 4 gives 250, but 1 would
    // give 1000 and is written as 255.
    w.U8(static_cast<uint8_t>(1000 / fps > 255 ? 255 : 1000 / fps));
    w.U16(0x5A5A);  // carried unchanged by the client
    w.U32(videoSize);
    w.U32(audio);
    w.U32(sec);
    w.U32(usec);
    w.U16(0xA5A5);
    w.U8(static_cast<uint8_t>(partner));
    // Byte 7 is where MakeEmptyField puts 0x41 for odd parity and 0x40 for even; the length check
    // keeps a short field from being read past its end.
    w.U8(video.size() >= 8 && video[7] == 0x41 ? 0x20 : 0x00);
    // The unit's own previous-record offset, which the client replaces.
    w.U32(0x7FFF0000u + static_cast<uint32_t>(k & 0xFFFF));
    w.U16(static_cast<uint16_t>(cc.nStatus & 0xFFFF));
    for (int i = 0; i < 38; ++i) w.U8(static_cast<uint8_t>(k * 7 + i));
    // Audio precedes video in the body, although the video size is written first in the header.
    for (uint32_t i = 0; i < audio; ++i) w.U8(static_cast<uint8_t>(0x80 + ((k + i) & 0x3F)));
    w.Bytes(video.data(), video.size());
    return w.Data();
}

// Least significant byte first: 0x1234 gives "3412000000000000".
std::string HexLE64(uint64_t v, bool upper) {
    std::string out;
    char buf[3];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", static_cast<unsigned>((v >> (8 * i)) & 0xFF));
        out += buf;
    }
    return out;
}

void OnConnect(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    // Only the bare word is accepted; a longer query that merely begins with it gets "-1".
    if (req.strQuery != "Connect") return unit.Reply(conn, req, MakeRetReply("-1"));
    const SimUnitConfig& cfg = unit.Config();
    SimReply r = MakeRetReply("ok");
    r.Add("VideoMode", std::to_string(cfg.nConnectAnswer >= 0 ? cfg.nConnectAnswer : cfg.nStandard));
    unit.Reply(conn, req, std::move(r));
}

// "Backuptime" start(14) ':' end(14) ':' partition ':' 16 x '0'/'1'.
bool ParseBackupTime(std::string_view q, SimBackupRange& out) {
    // Drops the ten letters of "Backuptime", which the registration below guarantees are there.
    q.remove_prefix(10);
    // The length is checked first, so the fixed positions used from here on exist: the ends at 0
    // and 15, the partition digit at 30 and the channel digits from 32.
    if (q.size() != 14 + 1 + 14 + 1 + 2 + 16 || q[14] != ':' || q[29] != ':' || q[31] != ':') return false;
    auto when = [](std::string_view s, int64_t& secs) {
        long long v[6];
        const int widths[6] = {4, 2, 2, 2, 2, 2};
        size_t at = 0;
        for (int i = 0; i < 6; ++i) {
            // ParseInt would take "-1" in a two-character field, hence the separate test for
            // negatives.
            if (!ParseInt(s.substr(at, static_cast<size_t>(widths[i])), v[i]) || v[i] < 0) return false;
            at += static_cast<size_t>(widths[i]);
        }
        DvrTime t{int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5])};
        secs = DvrTimeToSeconds(t);
        return secs >= 0;
    };
    // A failure here or below can leave out half filled, so the caller must parse into a
    // temporary.
    if (!when(q.substr(0, 14), out.nStart) || !when(q.substr(15, 14), out.nEnd)) return false;
    if (q[30] != '0' && q[30] != '1') return false;
    out.bEventPartition = q[30] == '1';
    out.wMask = 0;
    // The first digit is channel 0: "1010000000000000" gives mask 0x0005.
    for (int ch = 0; ch < 16; ++ch) {
        char c = q[32 + static_cast<size_t>(ch)];
        if (c != '0' && c != '1') return false;
        if (c == '1') out.wMask = static_cast<uint16_t>(out.wMask | (1u << ch));
    }
    out.bSet = true;
    return true;
}

void OnBackupTime(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    SimDownloadFaults f = unit.Faults().download;
    DownloadState& st = unit.State<DownloadState>();
    std::string code = "ok";
    {
        // The reply goes out after this block, so the lock is not held while writing to the
        // client.
        std::lock_guard<std::mutex> lock(st.cs);
        SimBackupRange r;
        if (!ParseBackupTime(req.strQuery, r)) {
            code = "-6";
        } else if (f.strBackupAnswer == "-4" && !st.bBackupRetried) {
            st.bBackupRetried = true;
            code = "-4";
        } else if (f.strBackupAnswer != "ok" && f.strBackupAnswer != "-4") {
            // Any other configured code refuses every well-formed request; as in the other
            // refusals, the earlier range and its progress stay in place.
            code = f.strBackupAnswer;
        } else if (r.nEnd < r.nStart || RangeChannels(unit, r.wMask).empty()) {
            code = "-7";
        } else {
            // Progress and once-only marks belong to a range, so they are reset together with it.
            st.range = r;
            st.nNext = 0;
            st.retried.clear();
            st.unknownSent.clear();
            st.served.clear();
        }
    }
    unit.Reply(conn, req, MakeRetReply(code));
}

void OnBackupSize(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    SimDownloadFaults f = unit.Faults().download;
    DownloadState& st = unit.State<DownloadState>();
    int64_t size = 0;
    {
        std::lock_guard<std::mutex> lock(st.cs);
        if (st.range.bSet) {
            uint64_t total = RangeRecords(unit, st.range, f);
            // The size is the record count times the length of record 0, so it matches the stream
            // when all records are equally long.
            if (total > 0) size = static_cast<int64_t>(total * MakeRecord(unit, st.range, f, 0).size());
        }
    }
    // The overrides are applied in this order, so size_negative wins over size.
    if (f.nSize >= 0) size = f.nSize;
    if (f.bSizeNegative) size = -5;
    const uint64_t u = static_cast<uint64_t>(size);
    std::string value = "OK";
    if (f.strSizeForm == "frame") {
        // As every setup Get is answered: "OK", a blank, then the frame
        // d0 08 <8 bytes, least significant first> <checksum>.
        unsigned sum = 0xD0 + 0x08;
        // The checksum is the low byte of the sum of tag, length and data. For a size of 1000
        // (0x3E8) that is 0xD0 + 0x08 + 0xE8 + 0x03 = 0x1C3, and the value reads "OK
        // d008e803000000000000c3".
        for (int i = 0; i < 8; ++i) sum += static_cast<unsigned>((u >> (8 * i)) & 0xFF);
        char cs[3];
        std::snprintf(cs, sizeof cs, "%02x", sum & 0xFF);
        value += " d008" + HexLE64(u, false) + cs;
    } else if (f.strSizeForm == "fixed") {
        value += " D0:" + HexLE64(u, true);  // the digits 17 characters after "RetString:"
    }
    SimReply r = MakeRetReply(value);
    r.Add("Content-Type", "text/plain");
    unit.Reply(conn, req, std::move(r));
}

void OnStream(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    // "Channel<n>Direct<d>Accel<a>"
    std::string_view q = std::string_view(req.strQuery).substr(7);
    size_t d = q.find("Direct");
    long long word = 0;
    // The word is decimal: 65537 (0x10001) goes to playback, 196609 (0x30001) is a download. Its
    // low bits are not used for a download, whose channels come from the Backuptime range.
    if (d != std::string_view::npos && ParseInt(q.substr(0, d), word) && (word & 0x30000) == 0x10000)
        return SimServePlaybackField(unit, req, conn);
    if (d == std::string_view::npos || !ParseInt(q.substr(0, d), word) || (word & 0x30000) != 0x30000)
        return unit.Reply(conn, req, MakeRetReply("-1"));
    SimDownloadFaults f = unit.Faults().download;
    DownloadState& st = unit.State<DownloadState>();
    SimReply r;
    bool truncate = false;
    {
        std::lock_guard<std::mutex> lock(st.cs);
        const uint64_t total = st.range.bSet ? RangeRecords(unit, st.range, f) : 0;
        const uint64_t k = st.nNext;
        // Fault positions are -1 or higher, so -2 matches none of them when k no longer fits an
        // int.
        const int ki = k > 0x7FFFFFFF ? -2 : static_cast<int>(k);
        // Tested before the faults, so none of them fires past the end. Without an accepted range
        // the total is 0 and the answer is "-1" at once.
        if (k >= total) {
            r = MakeRetReply("-1");
        } else if (f.bReconnectAlways) {
            r = MakeRetReply("-4");
        } else if (ki == f.nRetryAt && !st.retried.count(ki)) {
            // nNext does not move here, so the client's next request gets the same record.
            st.retried.insert(ki);
            r = MakeRetReply("-4");
        } else if (ki == f.nUnknownAt && !st.unknownSent.count(ki)) {
            st.unknownSent.insert(ki);
            r = MakeRetReply("-9");
            r.body = MakeRecord(unit, st.range, f, k);  // a body that must not be taken as a record
        } else {
            r = MakeRetReply("ok");
            r.body = MakeRecord(unit, st.range, f, k);
            truncate = ki == f.nTruncateAt;
            // Advanced before anything is sent, so a truncated record is not offered again, and
            // its whole body is kept in served.
            ++st.nNext;
            if (st.served.size() < kMaxServedKept) st.served.push_back(r.body);
        }
    }
    r.Add("Content-Type", "application/octet-stream");
    if (truncate) {
        // The head is built while the reply still holds the whole body; then only half of it
        // follows.
        conn.Send(CSimConnection::Head(r));
        conn.Send(r.body.data(), r.body.size() / 2);
        conn.Close();
        return;
    }
    unit.Reply(conn, req, std::move(r));
}

// OnStream and ParseBackupTime cut these words off by fixed lengths, 7 and 10, so a changed word
// needs a changed length there.
SimRegistrar s_reg([](CSimRegistry& r) {
    r.AddCgi(kSearch, "Connect", &OnConnect);
    r.AddCgi(kSearch, "Backuptime", &OnBackupTime);
    r.AddCgi(kSearch, "Channel", &OnStream);
    r.AddCgi("/cgi-bin/setup-cgi", "Get:D0", &OnBackupSize);
});

}  // namespace

// On false, why holds the reason and f is unchanged. The two boolean keys never fail: whatever is
// not "1" or "true" switches them off.
bool ApplySimDownloadKey(SimDownloadFaults& f, std::string_view key, std::string_view value, std::string& why) {
    long long n = 0;
    // Takes -1, which switches a fault off, up to the largest int.
    auto count = [&](int& field) {
        if (!ParseInt(value, n) || n < -1 || n > 0x7FFFFFFF) {
            why = "bad count";
            return false;
        }
        field = static_cast<int>(n);
        return true;
    };
    if (key == "backup_answer") {
        if (value.empty() || value.size() > 8) return why = "bad code", false;
        f.strBackupAnswer = std::string(value);
    } else if (key == "size_form") {
        if (value != "frame" && value != "fixed" && value != "none") return why = "size_form is frame, fixed or none", false;
        f.strSizeForm = std::string(value);
    } else if (key == "size") {
        if (!ParseInt(value, n) || n < -1) return why = "bad size", false;
        f.nSize = n;
    } else if (key == "size_negative") {
        f.bSizeNegative = value == "1" || value == "true";
    } else if (key == "reconnect_always") {
        f.bReconnectAlways = value == "1" || value == "true";
    } else if (key == "oversize_at") {
        return count(f.nOversizeAt);
    } else if (key == "garbage_tag_at") {
        return count(f.nGarbageTagAt);
    } else if (key == "retry_at") {
        return count(f.nRetryAt);
    } else if (key == "unknown_at") {
        return count(f.nUnknownAt);
    } else if (key == "truncate_at") {
        return count(f.nTruncateAt);
    } else if (key == "tiny") {
        return count(f.nTiny);
    } else if (key == "end_after") {
        return count(f.nEndAfter);
    } else {
        why = "unknown download fault";
        return false;
    }
    return true;
}

std::vector<std::vector<uint8_t>> SimDownloadServed(CSimUnit& unit) {
    DownloadState& st = unit.State<DownloadState>();
    std::lock_guard<std::mutex> lock(st.cs);
    // The copy is made before the lock is released, so a stream request cannot change the list
    // halfway.
    return st.served;
}

SimBackupRange SimDownloadRange(CSimUnit& unit) {
    DownloadState& st = unit.State<DownloadState>();
    std::lock_guard<std::mutex> lock(st.cs);
    return st.range;
}
