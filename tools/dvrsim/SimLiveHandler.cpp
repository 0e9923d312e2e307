// "/cgi-bin/live-cgi?Ch:<n>": one live field per request, with the reply
// headers the stream client reads.
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

// Encoding a picture costs far more than serving it: a channel's field is
// made once per second and parity.
struct FieldCache {
    std::mutex cs;
    struct Entry {
        std::time_t t = -1;
        std::vector<uint8_t> field;
    };
    std::map<int, Entry> entries;  // key: channel * 2 + parity
};

std::string Pad(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

void OnLive(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    const SimUnitConfig& cfg = unit.Config();
    std::string_view arg = std::string_view(req.strQuery).substr(3);
    int ch = 0;
    bool valid = !arg.empty() && arg.size() <= 2;
    for (char c : arg) {
        if (c < '0' || c > '9') valid = false;
        else ch = ch * 10 + (c - '0');
    }
    if (!valid || ch >= unit.ChannelCount()) {
        unit.Reply(conn, req, MakeRetReply("-1"));
        return;
    }
    SimFaults f = unit.Faults();
    if (f.nRefuseStreamAfter >= 0 && unit.m_nLiveFields.load() >= static_cast<uint32_t>(f.nRefuseStreamAfter)) {
        unit.Reply(conn, req, MakeRetReply("5"));
        return;
    }
    if (cfg.nFieldIntervalMs > 0 && !conn.Sleep(cfg.nFieldIntervalMs)) return;

    SimChannelConfig c = unit.Channel(ch);
    int partner = c.nDualPartner;
    int first = ch, second = -1;
    if (partner >= 0 && partner < unit.ChannelCount()) {
        first = std::min(ch, partner);
        second = std::max(ch, partner);
    } else {
        partner = -1;
    }
    bool secondHalf = partner >= 0 && ch == second;
    SimChannelConfig a = unit.Channel(first);
    SimChannelConfig b = second >= 0 ? unit.Channel(second) : SimChannelConfig{};

    int subInfo = partner >= 0 ? 128 + second : ch;
    int videoMode = cfg.nStandard & 1;
    if (partner >= 0) videoMode |= 0x1000 | (partner << 8);
    if (a.bNoPicture) videoMode |= 0x2000;
    if (a.bCovert) videoMode |= 0x0040;
    if (second >= 0 && b.bNoPicture) videoMode |= 0x4000;
    if (second >= 0 && b.bCovert) videoMode |= 0x0080;
    int status = partner >= 0 ? (a.nStatus & 0x0F) | (b.nStatus & 0x0F) << 4 : (c.nStatus & 0xFF);
    if (c.nSubInfo >= 0) subInfo = c.nSubInfo;
    if (c.nVideoMode >= 0) videoMode = c.nVideoMode;
    if (c.nRStatus >= 0) status = c.nRStatus;

    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char rtime[80];
    std::snprintf(rtime, sizeof rtime, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);

    SimReply r = MakeRetReply("ok");
    r.Add("RSubInfo", Pad(subInfo, 3));
    r.Add("VideoMode", Pad(videoMode, 5));
    r.Add("RStatus", Pad(status, 3));
    r.Add("CameraTitle", c.strTitle.empty() ? "CAM " + std::to_string(ch + 1) : c.strTitle);
    if (!f.bNoRTime) r.Add("RTime", rtime);

    bool ownLoss = ((secondHalf ? status >> 4 : status) & 0x08) != 0;
    if (!ownLoss) {
        uint32_t counter = unit.m_nLiveFields.load();
        int parity = static_cast<int>(counter & 1);
        FieldCache& cache = unit.State<FieldCache>();
        std::lock_guard<std::mutex> lock(cache.cs);
        FieldCache::Entry& e = cache.entries[first * 2 + parity];
        if (e.t != now || e.field.empty()) {
            SimFieldRequest fr;
            fr.nModel = cfg.nModel;
            fr.nStandard = cfg.nStandard;
            fr.nChannel = first;
            fr.nPartner = second;
            fr.tTime = now;
            fr.nCounter = counter;
            fr.strUnitName = cfg.strName;
            CSimRegistry::Get().FieldMaker()(fr, e.field);
            e.t = now;
        }
        r.body = e.field;
    }
    ++unit.m_nLiveFields;
    unit.SetLastLiveField(ch, r.body);
    unit.Reply(conn, req, std::move(r));
}

SimRegistrar s_reg([](CSimRegistry& r) { r.AddCgi("/cgi-bin/live-cgi", "Ch:", &OnLive); });

}  // namespace
