// "/cgi-bin/live-cgi?Ch:<n>": one live field per request, with the reply
// headers the stream client reads.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <ctime>
#include <map>
#include <mutex>

#include "tools/dvrsim/SimField.h"
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

// Encoding a picture costs far more than serving it (tens of ms): each field
// a channel shows is made once per second, by a refresher thread of the unit
// while the channel is being asked for, and served from here; only the very
// first request of a channel waits for its encoding. The parity is patched
// into the served copy (it is the field header's first byte).
struct FieldCache {
    struct Entry {
        std::time_t t = -1;
        std::time_t tRequested = 0;
        SimFieldRequest req;
        std::vector<uint8_t> field;
    };
    std::mutex cs;
    std::condition_variable cv;
    std::map<int, Entry> entries;  // key: first channel * 16 + second channel (or 15 when single)
    bool bStop = false;
    std::thread refresher;
};

void Refresh(FieldCache& cache) {
    std::unique_lock<std::mutex> lock(cache.cs);
    while (!cache.bStop) {
        cache.cv.wait_for(lock, std::chrono::milliseconds(50));
        std::time_t now = std::time(nullptr);
        for (auto& [key, e] : cache.entries) {
            if (cache.bStop) break;
            if (e.t == now || now - e.tRequested > 3) continue;
            SimFieldRequest req = e.req;
            req.tTime = now;
            lock.unlock();
            auto start = std::chrono::steady_clock::now();
            std::vector<uint8_t> field;
            CSimRegistry::Get().FieldMaker()(req, field);
            auto spent = std::chrono::steady_clock::now() - start;
            lock.lock();
            e.field.swap(field);
            e.t = now;
            // At most half a core per unit: many channels then refresh every
            // few seconds rather than every second.
            cache.cv.wait_for(lock, spent, [&] { return cache.bStop; });
        }
    }
}

void StartRefresher(CSimUnit& unit) {
    FieldCache& cache = unit.State<FieldCache>();
    std::lock_guard<std::mutex> lock(cache.cs);
    cache.bStop = false;
    if (!cache.refresher.joinable()) cache.refresher = std::thread([&cache] { Refresh(cache); });
}

void StopRefresher(CSimUnit& unit) {
    FieldCache& cache = unit.State<FieldCache>();
    {
        std::lock_guard<std::mutex> lock(cache.cs);
        cache.bStop = true;
    }
    cache.cv.notify_all();
    if (cache.refresher.joinable()) cache.refresher.join();
}

// A unit's live fields come at its own pace, one each interval, whatever the
// time a reply and the next request take: a sleep after each request would
// add those times to every interval and serve fewer fields than configured.
// A request that comes late is served at once, and the next field is due an
// interval later: like a camera, a unit never serves more than its rate.
struct FieldPace {
    std::mutex cs;
    std::chrono::steady_clock::time_point next{};
};

std::chrono::steady_clock::time_point NextFieldTime(CSimUnit& unit, int nIntervalMs) {
    FieldPace& pace = unit.State<FieldPace>();
    const auto interval = std::chrono::milliseconds(nIntervalMs);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(pace.cs);
    pace.next = std::max(pace.next + interval, now);
    return pace.next;
}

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
    if (cfg.nFieldIntervalMs > 0 && !conn.SleepUntil(NextFieldTime(unit, cfg.nFieldIntervalMs))) return;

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
        FieldCache& cache = unit.State<FieldCache>();
        std::unique_lock<std::mutex> lock(cache.cs);
        FieldCache::Entry& e = cache.entries[first * 16 + (second >= 0 ? second : 15)];
        e.tRequested = now;
        if (e.field.empty()) {
            e.req.nModel = cfg.nModel;
            e.req.nStandard = cfg.nStandard;
            e.req.nChannel = first;
            e.req.nPartner = second;
            e.req.strUnitName = cfg.strName;
            SimFieldRequest req = e.req;
            req.tTime = now;
            lock.unlock();
            std::vector<uint8_t> field;
            if (cfg.bEmptyFields) MakeEmptyField(0, field);
            else CSimRegistry::Get().FieldMaker()(req, field);
            lock.lock();
            if (e.field.empty()) {
                e.field.swap(field);
                e.t = now;
            }
        }
        r.body = e.field;
        lock.unlock();
        if (r.body.size() >= 8) r.body[7] = (counter & 1) ? 0x41 : 0x40;
    }
    ++unit.m_nLiveFields;
    unit.SetLastLiveField(ch, r.body);
    unit.Reply(conn, req, std::move(r));
}

SimRegistrar s_reg([](CSimRegistry& r) {
    r.AddCgi("/cgi-bin/live-cgi", "Ch:", &OnLive);
    r.AddModule("live fields", {[](CSimUnit& u) {
                                    if (!u.Config().bEmptyFields) StartRefresher(u);
                                },
                                &StopRefresher});
});

}  // namespace
