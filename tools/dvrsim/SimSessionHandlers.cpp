// The session commands of "/cgi-bin/nph-cgi-search" and the unit's root page
// that answers the HTTP Basic log-in.
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

constexpr const char* kSearch = "/cgi-bin/nph-cgi-search";

void OnUserId(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    const SimUnitConfig& cfg = unit.Config();
    SimFaults f = unit.Faults();
    // This mode is handled before bRefuseLogin is looked at, so that fault has no effect on it,
    // and the reply gets no answer value.
    if (cfg.login == SimLogin::None) {
        SimReply r;
        r.Add("Server", "dvrsim");
        unit.Reply(conn, req, std::move(r));
        return;
    }
    if (f.bRefuseLogin || cfg.login == SimLogin::Refuse) return unit.Reply(conn, req, MakeRetReply("-8"));
    // In this mode the ID and password sent here are not looked at; OnRoot checks the Basic
    // credentials instead.
    if (cfg.login == SimLogin::Http) return unit.Reply(conn, req, MakeRetReply("-4"));
    // "USERID:<id>:<password>"; the ID holds no ':' once transformed by the
    // client only when the stored one held none, so split at the first.
    std::string_view rest = std::string_view(req.strQuery).substr(7);
    // Without a colon the && stops before colon + 1, which would wrap to 0. A password may hold
    // colons: "x:a:b" splits into ID "x" and password "a:b".
    size_t colon = rest.find(':');
    bool ok = colon != std::string_view::npos && rest.substr(0, colon) == SimTransformId(cfg.strId) &&
              rest.substr(colon + 1) == cfg.strPassword;
    unit.Reply(conn, req, MakeRetReply(ok ? "ok" : "-8"));
}

void OnRoot(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    const SimUnitConfig& cfg = unit.Config();
    SimReply r;
    bool creds = req.bHasCredentials && req.strAuthUser == cfg.strId && req.strAuthPassword == cfg.strPassword;
    // Only the Http mode turns a caller away; in the others the page is served whatever
    // credentials came.
    if (cfg.login == SimLogin::Http && (unit.Faults().bRefuseLogin || !creds)) {
        r.nStatus = 401;
        r.strReason = "Unauthorized";
        r.Add("WWW-Authenticate", "Basic realm=\"DVR\"");
    }
    r.Add("Content-Type", "text/html");
    std::string page = r.nStatus == 200 ? "<html><body>DVR</body></html>" : "<html><body>401</body></html>";
    r.body.assign(page.begin(), page.end());
    unit.Reply(conn, req, std::move(r));
}

void OnModelId(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    const SimUnitConfig& cfg = unit.Config();
    SimReply r = MakeRetReply("ok");
    // The family goes above the low 16 bits: family 2 with model 1610 gives 131072 + 1610 =
    // 132682. With the fault set the header is left out but the answer is still "ok".
    if (!unit.Faults().bModelNoVideoMode) r.Add("VideoMode", std::to_string(cfg.nFamily * 65536 + cfg.nModel));
    unit.Reply(conn, req, std::move(r));
}

void OnConnect(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    const SimUnitConfig& cfg = unit.Config();
    SimReply r = MakeRetReply("ok");
    // A negative nConnectAnswer means no override, so the unit's own standard is reported; 0
    // counts as an override.
    r.Add("VideoMode", std::to_string(cfg.nConnectAnswer >= 0 ? cfg.nConnectAnswer : cfg.nStandard));
    unit.Reply(conn, req, std::move(r));
}

void OnDisconnect(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    unit.Reply(conn, req, MakeRetReply("ok"));
}

SimRegistrar s_reg([](CSimRegistry& r) {
    r.AddCgi(kSearch, "USERID:", &OnUserId);
    r.AddCgi(kSearch, "ModelID", &OnModelId);
    r.AddCgi(kSearch, "Connect0", &OnConnect);
    r.AddCgi(kSearch, "Connect1", &OnConnect);
    r.AddCgi(kSearch, "Disconnect", &OnDisconnect);
    r.AddCgi("/", "", &OnRoot);
});

}  // namespace
