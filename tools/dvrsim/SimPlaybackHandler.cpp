// "/cgi-bin/nph-cgi-search?Channel<mask>Direct<d>Accel<n>" (bit 16 set): one recorded field
// per request, the channels of the mask in turn, recorded from the base time
// on (a second further every 16 fields, backwards when Direct is 1). The field
// is the unit's moving picture stamped with that time (or an empty field with
// "video = empty"), so playback shows the time asked for.
#include <cstdio>
#include <ctime>

#include "tools/dvrsim/SimField.h"
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimSearch.h"
#include "tools/dvrsim/SimUnit.h"

namespace {
// Reads the decimal digits right behind the first occurrence of name; "Channel65541Direct0" gives
// 65541 for "Channel". At most nine digits are taken, which keeps v far from overflow. False when
// the name is absent or no digit follows.
bool ParseNumberAfter(const std::string& q, const char* name, long long& v) {
    size_t p = q.find(name);
    if (p == std::string::npos) return false;
    p += std::char_traits<char>::length(name);
    size_t e = p;
    v = 0;
    while (e < q.size() && e - p < 9 && q[e] >= '0' && q[e] <= '9') v = v * 10 + (q[e++] - '0');
    return e > p;
}

// "N20240131235959" as a time of the host's clock; -1 when unreadable.
std::time_t BaseTimeOf(const std::string& b) {
    // One leading character, which is not checked, and 14 digits.
    if (b.size() != 15) return -1;
    std::tm tm{};
    if (std::sscanf(b.c_str() + 1, "%4d%2d%2d%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec) != 6)
        return -1;
    // struct tm counts years from 1900 and months from 0, so January 2024 becomes 124 and 0. With
    // tm_isdst at -1, mktime works out itself whether summer time applied.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

void SimServePlaybackField(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    const SimUnitConfig& cfg = unit.Config();
    long long mask = 0, direct = 0, accel = 0;
    if (!ParseNumberAfter(req.strQuery, "Channel", mask) || !ParseNumberAfter(req.strQuery, "Direct", direct) ||
        !ParseNumberAfter(req.strQuery, "Accel", accel)) {
        unit.Reply(conn, req, MakeRetReply("-1"));
        return;
    }
    CSimSearchState& search = unit.State<CSimSearchState>();
    const std::string answer = search.NextAnswer();
    if (answer != "ok") {
        unit.Reply(conn, req, MakeRetReply(answer));
        return;
    }
    SimFaults f = unit.Faults();
    // The count is shared with the live handler, so live and recorded fields together use up the
    // limit. Zero refuses from the first field on; a negative value turns the fault off.
    if (f.nRefuseStreamAfter >= 0 && unit.m_nLiveFields.load() >= static_cast<uint32_t>(f.nRefuseStreamAfter)) {
        unit.Reply(conn, req, MakeRetReply("5"));
        return;
    }
    if (cfg.nFieldIntervalMs > 0 && !conn.Sleep(cfg.nFieldIntervalMs)) return;
    std::time_t base = BaseTimeOf(search.BaseTime());
    if (base < 0) base = std::time(nullptr);
    CSimPlaybackState& pb = unit.State<CSimPlaybackState>();
    int ch = -1;
    long long n = 0;
    {
        std::lock_guard<std::mutex> lock(pb.cs);
        // Looks for the next wanted channel after the last one served. With mask 65541 (bits 0, 2
        // and 16) and last channel 0, it picks 2, then 0 again. Step 16 returns to the last
        // channel itself, so a mask of one channel works, and bit 16 is never reached. The lock
        // makes choice and count one step, so parallel requests each take their own turn.
        for (int i = 1; i <= 16 && ch < 0; ++i) {
            int c = (pb.nLastChannel + i) % 16;
            if ((mask >> c & 1) && c < unit.ChannelCount()) ch = c;
        }
        if (ch < 0) ch = 0;
        pb.nLastChannel = ch;
        n = pb.nFields++;
    }
    // For n = 40 and accel = 4, 40 / 16 is 2, so the field lies 8 seconds after the base, or 8
    // before it when direct is 1. An accel of 0 counts as 1.
    const std::time_t t = base + (direct == 1 ? -1 : 1) * (n / 16) * (accel > 0 ? accel : 1);
    std::tm tm{};
    localtime_r(&t, &tm);
    char rtime[80];
    std::snprintf(rtime, sizeof rtime, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    char num[8];
    SimReply r = MakeRetReply("ok");
    std::snprintf(num, sizeof num, "%03d", ch);
    r.Add("RSubInfo", num);
    std::snprintf(num, sizeof num, "%02d", ch);
    r.Add("VideoMode", num);
    const SimChannelConfig c = unit.Channel(ch);
    std::snprintf(num, sizeof num, "%03d", c.nStatus & 0xFF);
    r.Add("RStatus", num);
    r.Add("CameraTitle", c.strTitle.empty() ? "CAM " + std::to_string(ch + 1) : c.strTitle);
    if (!f.bNoRTime) r.Add("RTime", rtime);
    if (cfg.bEmptyFields) {
        MakeEmptyField(static_cast<int>(n & 1), r.body);
    } else {
        SimFieldRequest fr;
        fr.nModel = cfg.nModel;
        fr.nStandard = cfg.nStandard;
        fr.nChannel = ch;
        // Recorded fields show a single channel, so no partner is set, even for a channel that is
        // served as a dual field live.
        fr.nPartner = -1;
        fr.strUnitName = cfg.strName;
        fr.tTime = t;
        CSimRegistry::Get().FieldMaker()(fr, r.body);
    }
    ++unit.m_nLiveFields;
    unit.Reply(conn, req, std::move(r));
}
