// The remote playback session commands of "/cgi-bin/nph-cgi-search".
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimSearch.h"
#include "tools/dvrsim/SimUnit.h"

namespace {
constexpr const char* kSearch = "/cgi-bin/nph-cgi-search";

void OnBaseTime(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    CSimSearchState& st = unit.State<CSimSearchState>();
    // Skips the 8 characters of "Basetime", present because the registered prefix matched. The
    // time is kept even when the answer is "-4".
    st.SetBaseTime(req.strQuery.substr(8));
    unit.Reply(conn, req, MakeRetReply(st.NextAnswer()));
}

void OnCommand(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    // Takes from the same count as OnBaseTime, so any of the three commands can use up a "-4".
    unit.Reply(conn, req, MakeRetReply(unit.State<CSimSearchState>().NextAnswer()));
}

SimRegistrar s_reg([](CSimRegistry& r) {
    r.AddCgi(kSearch, "Basetime", &OnBaseTime);
    r.AddCgi(kSearch, "ReConnect", &OnCommand);
    r.AddCgi(kSearch, "Watchdog", &OnCommand);
});
}  // namespace
