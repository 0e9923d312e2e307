// "/dvrsim?fault.stall_ms=-1&status.3=8": switches a running unit's faults and
// channel values, so a person can try the client against them with curl. Only
// fault and channel keys are taken; the unit listens on loopback.
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

bool IsSwitchable(const std::string& key) {
    if (key.compare(0, 6, "fault.") == 0) return true;
    size_t dot = key.find('.');
    if (dot == std::string::npos) return false;
    std::string base = key.substr(0, dot);
    return base == "title" || base == "status" || base == "dual" || base == "nopicture" || base == "covert" ||
           base == "subinfo" || base == "videomode" || base == "rstatus";
}

void OnControl(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    SimUnitConfig cfg;
    cfg.faults = unit.Faults();
    for (int ch = 0; ch < 16; ++ch) cfg.channels[static_cast<size_t>(ch)] = unit.Channel(ch);
    std::string why;
    std::string_view q = req.strQuery;
    while (!q.empty() && why.empty()) {
        size_t amp = q.find('&');
        std::string_view pair = q.substr(0, amp);
        q = amp == std::string_view::npos ? std::string_view{} : q.substr(amp + 1);
        size_t eq = pair.find('=');
        std::string key(pair.substr(0, eq));
        if (eq == std::string_view::npos || !IsSwitchable(key)) why = "not a switch: " + key;
        else if (!ApplySimKey(cfg, key, pair.substr(eq + 1), why) && why.empty()) why = "bad value for " + key;
        else if (cfg.extra.count(key)) why = "not a switch: " + key;
    }
    SimReply reply;
    if (!why.empty()) {
        reply.nStatus = 400;
        reply.strReason = "Bad Request";
        reply.body.assign(why.begin(), why.end());
    } else {
        unit.UpdateFaults([&](SimFaults& f) { f = cfg.faults; });
        for (int ch = 0; ch < 16; ++ch)
            unit.UpdateChannel(ch, [&](SimChannelConfig& c) { c = cfg.channels[static_cast<size_t>(ch)]; });
        reply = MakeRetReply("ok");
    }
    // Faults must not hit their own switch.
    if (!conn.SendReply(reply) || !req.bKeepAlive) conn.Close();
}

SimRegistrar s_reg([](CSimRegistry& r) { r.AddCgi("/dvrsim", "", &OnControl); });

}  // namespace
