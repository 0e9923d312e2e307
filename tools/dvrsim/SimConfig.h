#pragma once
// What one simulated unit is and does, read from a small config file:
//
//   # comment
//   [unit]
//   name = Front door
//   port = 18080            (0: a free port is chosen)
//   model = 1610            (900, 910, 920, 1600, 1610 ...)
//   standard = 0            (0 NTSC, 1 PAL)
//   id = admin
//   password = 1234
//   login = ok              (ok | refuse | http | none)
//   video = picture         (picture | empty)
//   title.0 = Door          status.0 = 1     dual.0 = 8
//   nopicture.4 = 1         covert.5 = 1
//   fault.refuse_stream_after = 100
//
// Keys the core does not know are kept in `extra` for extensions.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dvrsim/SimDownload.h"

struct SimChannelConfig {
    std::string strTitle;       // empty: "CAM <n+1>"
    int nStatus = 1;            // ChannelStatus low nibble: 1 recording, 2 alarm, 4 motion, 8 video loss
    int nDualPartner = -1;      // the other channel carried in the same field
    bool bNoPicture = false;
    bool bCovert = false;
    // Raw overrides of the reply fields (-1: computed); for testing the client.
    int nSubInfo = -1;
    int nVideoMode = -1;
    int nRStatus = -1;
};

enum class SimLogin {
    Ok,      // USERID decides: "ok" or "-8"
    Refuse,  // always "-8"
    Http,    // "-4", then HTTP Basic on "/" decides
    None,    // a reply without RetString
};

// Faults on switches; changed at run time through CSimUnit::UpdateFaults.
// Stall, close, header, length and garbage faults hit requests whose target
// contains strMatch.
struct SimFaults {
    bool bRefuseLogin = false;
    int nRefuseStreamAfter = -1;  // live fields served before "RetString: 5"; -1 never
    std::string strMatch = "live-cgi";
    int nStallMs = 0;             // 0 none, -1 until the fault is cleared or the server stops
    int nStallCount = -1;         // replies to stall; -1 every one
    bool bCloseMidBody = false;
    int nOversizedHeaders = 0;    // filler bytes added to the header block
    long long nContentLength = -1;  // body length sent instead of the field's; -1 off
    bool bGarbageBody = false;
    bool bNoRTime = false;
    bool bModelNoVideoMode = false;
    SimDownloadFaults download;  // "fault.download.*"
};

struct SimUnitConfig {
    std::string strName = "Unit";
    std::string strAddress = "127.0.0.1";
    int nPort = 0;
    int nModel = 1610;
    int nFamily = 20;
    int nStandard = 0;
    int nConnectAnswer = -1;  // VideoMode of the Connect0/1 answer; -1: the standard
    int nFieldIntervalMs = 0; // pacing of live fields; 0: as fast as asked
    bool bEmptyFields = false; // "video = empty": fields with empty bands, no picture
    std::string strId = "admin";
    std::string strPassword = "1234";
    SimLogin login = SimLogin::Ok;
    std::array<SimChannelConfig, 16> channels{};
    SimFaults faults;
    std::map<std::string, std::string> extra;

    int ChannelCount() const { return (nModel == 900 || nModel == 910 || nModel == 920) ? 9 : 16; }
};

// Parses the text; false with a message naming the line on an error.
bool ParseSimConfig(std::string_view text, std::vector<SimUnitConfig>& units, std::string& strError);
// One "key = value" of a [unit] section; false with the reason when the value
// is not valid for the key. Unknown keys go to `extra`.
bool ApplySimKey(SimUnitConfig& unit, const std::string& key, std::string_view value, std::string& why);
bool LoadSimConfigFile(const std::string& strPath, std::vector<SimUnitConfig>& units, std::string& strError);

// How a unit expects the ID in the log-in command: every lower-case letter
// followed by '-'.
std::string SimTransformId(std::string_view id);
