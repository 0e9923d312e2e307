#pragma once
// Where the simulator's request handlers are found. Each handler file
// registers itself at static initialisation with a SimRegistrar, so a new
// CGI command or channel is a new .cpp in this folder and nothing else:
//
//   static SimRegistrar s_reg([](CSimRegistry& r) {
//       r.AddCgi("/cgi-bin/setup-cgi", "Connect:", &OnSetupConnect);
//       r.AddRaw("CONN_EVENT", &OnEventChannel);
//       r.AddModule("events", {&StartEvents, &StopEvents});
//   });
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CSimUnit;
class CSimConnection;
struct SimRequest;

// Answers one HTTP request; writes the reply itself (usually with
// CSimUnit::Reply, which applies the unit's faults).
using SimCgiHandler = std::function<void(CSimUnit&, const SimRequest&, CSimConnection&)>;
// Takes over a connection whose first line starts with the registered prefix
// (the line, CR LF included, is passed); returns when done with it.
using SimRawHandler = std::function<void(CSimUnit&, const std::string& strFirstLine, CSimConnection&)>;

// Per-unit hooks: onStart after the unit listens, onStop before its
// connections are ended (a module stops its own threads there).
struct SimModule {
    std::function<void(CSimUnit&)> onStart;
    std::function<void(CSimUnit&)> onStop;
};

// What a video field is made for.
struct SimFieldRequest {
    int nModel = 1610;
    int nStandard = 0;
    int nChannel = 0;
    int nPartner = -1;  // dual: the channel in the other half
    std::time_t tTime = 0;
    uint32_t nCounter = 0;  // fields served by the unit so far
    std::string strUnitName;
};
using SimFieldMaker = std::function<void(const SimFieldRequest&, std::vector<uint8_t>& out)>;

class CSimRegistry {
public:
    static CSimRegistry& Get();

    // path: the CGI path without '?' ("/cgi-bin/nph-cgi-search", "/").
    // prefix: start of the decoded query ("USERID:", "ModelID", "" for any).
    // The longest matching prefix wins.
    void AddCgi(std::string strPath, std::string strCommandPrefix, SimCgiHandler handler);
    void AddRaw(std::string strFirstLinePrefix, SimRawHandler handler);
    void AddModule(std::string strName, SimModule module);
    // The field maker with the highest priority is used (the built-in one
    // that serves empty-band fields has priority 0).
    void SetFieldMaker(SimFieldMaker maker, int nPriority);

    const SimCgiHandler* FindCgi(std::string_view path, std::string_view query) const;
    const SimRawHandler* FindRaw(std::string_view firstLine) const;
    const std::vector<std::string>& RawPrefixes() const { return m_rawPrefixes; }
    const std::vector<std::pair<std::string, SimModule>>& Modules() const { return m_modules; }
    const SimFieldMaker& FieldMaker() const { return m_fieldMaker; }

private:
    struct CgiEntry {
        std::string strPath, strPrefix;
        SimCgiHandler handler;
    };
    std::vector<CgiEntry> m_cgi;
    std::vector<std::pair<std::string, SimRawHandler>> m_raw;
    std::vector<std::string> m_rawPrefixes;
    std::vector<std::pair<std::string, SimModule>> m_modules;
    SimFieldMaker m_fieldMaker;
    int m_nFieldMakerPriority = -1;
};

struct SimRegistrar {
    explicit SimRegistrar(const std::function<void(CSimRegistry&)>& fn) { fn(CSimRegistry::Get()); }
};
