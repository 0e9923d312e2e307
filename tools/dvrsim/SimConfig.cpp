/*
 * Turns config text into SimUnitConfig records. LoadSimConfigFile reads the whole file and hands
 * it to ParseSimConfig, which cuts it into lines, opens a record at each [unit] and passes the
 * keys that follow to ApplySimKey. ApplySimKey depends on no parser state, so a caller can also
 * use it to change settings one key at a time. The first bad line ends the parse, and its reason
 * travels up by reference, gaining the line number and then the path.
 */
#include "tools/dvrsim/SimConfig.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Returns a view into the caller's characters, so it must not outlive them. '\r' is cut as well,
// which lets files with CRLF line ends parse.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ToInt(std::string_view s, long long& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text: "12x" stops at the x and is refused, as are a leading
    // '+' and a value too large for long long.
    return ec == std::errc() && p == s.data() + s.size();
}

bool ToBool(std::string_view s, bool& b) {
    // The comma stores the flag and then yields true for "word recognised". The match is
    // case-sensitive, and b stays as it was for an unknown word.
    if (s == "1" || s == "true" || s == "yes" || s == "on") return b = true, true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return b = false, true;
    return false;
}

bool Fail(std::string& why, const std::string& what) {
    why = what;
    return false;
}

}  // namespace

// Tries the channel keys first, then the unit and fault keys, and puts what is left in extra. The
// branches here check a value before storing it, so "port = 70000" returns false and leaves nPort
// alone.
bool ApplySimKey(SimUnitConfig& u, const std::string& key, std::string_view value, std::string& why) {
    long long n = 0;
    bool b = false;
    // Leaves the parsed number in n, so n is meant for use only after this returned true. Both
    // bounds are inclusive.
    auto needInt = [&](long long lo, long long hi) {
        return ToInt(value, n) && n >= lo && n <= hi;
    };

    // Per-channel keys: name.N
    size_t dot = key.find('.');
    // Fault keys contain a dot too, but what follows it is a name and not a channel, so they go on
    // to the chain below.
    if (dot != std::string::npos && key.compare(0, 6, "fault.") != 0) {
        std::string base = key.substr(0, dot);
        long long ch = -1;
        // "title.3" gives channel 3. "title.16" and "title.x" are no channel keys and are kept
        // under their full name instead of being refused. The range check also keeps the index
        // inside the 16-element array.
        if (!ToInt(std::string_view(key).substr(dot + 1), ch) || ch < 0 || ch > 15) {
            u.extra[key] = std::string(value);  // an extension's own dotted key
            return true;
        }
        SimChannelConfig& c = u.channels[static_cast<size_t>(ch)];
        if (base == "title") c.strTitle = std::string(value);
        else if (base == "status") {
            if (!needInt(0, 255)) return Fail(why, "bad status");
            c.nStatus = static_cast<int>(n);
        } else if (base == "dual") {
            if (!needInt(0, 15) || n == ch) return Fail(why, "bad dual partner");
            c.nDualPartner = static_cast<int>(n);
            // Pairing is stored on both sides: "dual.0 = 8" sets channel 0's partner to 8 and
            // channel 8's to 0, so one line is enough. A channel cannot be its own partner.
            u.channels[static_cast<size_t>(n)].nDualPartner = static_cast<int>(ch);
        } else if (base == "nopicture") {
            if (!ToBool(value, b)) return Fail(why, "bad flag");
            c.bNoPicture = b;
        } else if (base == "covert") {
            if (!ToBool(value, b)) return Fail(why, "bad flag");
            c.bCovert = b;
        } else if (base == "subinfo") {
            if (!needInt(0, 999)) return Fail(why, "bad subinfo");
            c.nSubInfo = static_cast<int>(n);
        } else if (base == "videomode") {
            if (!needInt(0, 99999)) return Fail(why, "bad videomode");
            c.nVideoMode = static_cast<int>(n);
        } else if (base == "rstatus") {
            if (!needInt(0, 999)) return Fail(why, "bad rstatus");
            c.nRStatus = static_cast<int>(n);
        } else {
            // A valid channel number with an unknown base, such as "foo.3", is kept whole for
            // extensions.
            u.extra[key] = std::string(value);
        }
        return true;
    }

    SimFaults& f = u.faults;
    if (key == "name") u.strName = std::string(value);
    else if (key == "address") u.strAddress = std::string(value);
    else if (key == "port") {
        if (!needInt(0, 65535)) return Fail(why, "bad port");
        u.nPort = static_cast<int>(n);
    } else if (key == "model") {
        if (!needInt(0, 65535)) return Fail(why, "bad model");
        u.nModel = static_cast<int>(n);
    } else if (key == "family") {
        if (!needInt(0, 32767)) return Fail(why, "bad family");
        u.nFamily = static_cast<int>(n);
    } else if (key == "standard") {
        if (!needInt(0, 1)) return Fail(why, "bad standard");
        u.nStandard = static_cast<int>(n);
    } else if (key == "connect_answer") {
        if (!needInt(-1, 9)) return Fail(why, "bad connect_answer");
        u.nConnectAnswer = static_cast<int>(n);
    } else if (key == "field_interval_ms") {
        if (!needInt(0, 60000)) return Fail(why, "bad field_interval_ms");
        u.nFieldIntervalMs = static_cast<int>(n);
    } else if (key == "video") {
        if (value == "picture") u.bEmptyFields = false;
        else if (value == "empty") u.bEmptyFields = true;
        else return Fail(why, "video is picture or empty");
    } else if (key == "id") u.strId = std::string(value);
    else if (key == "password") u.strPassword = std::string(value);
    else if (key == "login") {
        if (value == "ok") u.login = SimLogin::Ok;
        else if (value == "refuse") u.login = SimLogin::Refuse;
        else if (value == "http") u.login = SimLogin::Http;
        else if (value == "none") u.login = SimLogin::None;
        else return Fail(why, "login is ok, refuse, http or none");
    } else if (key == "fault.refuse_login") {
        if (!ToBool(value, b)) return Fail(why, "bad flag");
        f.bRefuseLogin = b;
    } else if (key == "fault.refuse_stream_after") {
        if (!needInt(-1, 1LL << 40)) return Fail(why, "bad count");
        f.nRefuseStreamAfter = static_cast<int>(n);
    } else if (key == "fault.match") f.strMatch = std::string(value);
    else if (key == "fault.stall_ms") {
        if (!needInt(-1, 3600000)) return Fail(why, "bad stall_ms");
        f.nStallMs = static_cast<int>(n);
    } else if (key == "fault.stall_count") {
        if (!needInt(-1, 1LL << 30)) return Fail(why, "bad stall_count");
        f.nStallCount = static_cast<int>(n);
    } else if (key == "fault.close_mid_body") {
        if (!ToBool(value, b)) return Fail(why, "bad flag");
        f.bCloseMidBody = b;
    } else if (key == "fault.oversized_headers") {
        if (!needInt(0, 1 << 20)) return Fail(why, "bad size");
        f.nOversizedHeaders = static_cast<int>(n);
    } else if (key == "fault.content_length") {
        if (!needInt(-1, 1 << 24)) return Fail(why, "bad content_length");
        f.nContentLength = n;
    } else if (key == "fault.garbage_body") {
        if (!ToBool(value, b)) return Fail(why, "bad flag");
        f.bGarbageBody = b;
    } else if (key == "fault.no_rtime") {
        if (!ToBool(value, b)) return Fail(why, "bad flag");
        f.bNoRTime = b;
    } else if (key.compare(0, 15, "fault.download.") == 0) {
        // The prefix is 15 characters long, so substr(15) passes on just the part after
        // "fault.download.".
        if (!ApplySimDownloadKey(f.download, std::string_view(key).substr(15), value, why)) return false;
    } else if (key == "fault.model_no_videomode") {
        if (!ToBool(value, b)) return Fail(why, "bad flag");
        f.bModelNoVideoMode = b;
    } else {
        // A misspelt key ends up here and is accepted without an error, "fault." names included.
        // Callers that want only known keys have to look in extra afterwards.
        u.extra[key] = std::string(value);
    }
    return true;
}

std::string SimTransformId(std::string_view id) {
    std::string out;
    for (char c : id) {
        out.push_back(c);
        // Upper-case letters and digits get no dash: "aB1c" becomes "a-B1c-".
        if (c >= 'a' && c <= 'z') out.push_back('-');
    }
    return out;
}

bool ParseSimConfig(std::string_view text, std::vector<SimUnitConfig>& units, std::string& strError) {
    // Old contents are dropped first. On an error the units parsed so far stay in the vector, so
    // its contents count only when the result is true.
    units.clear();
    int lineNo = 0;
    SimUnitConfig* cur = nullptr;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        // Without a newline nl is npos and substr takes the rest, so a last line with no line end
        // is still read.
        std::string_view line = Trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank lines and comments are skipped, so messages match the line numbers
        // an editor shows.
        ++lineNo;
        auto fail = [&](const std::string& what) {
            strError = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        // Only a whole line can be a comment; in "name = Door # 2" the "# 2" belongs to the name.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line == "[unit]") {
            units.emplace_back();
            // emplace_back may move the earlier units, so cur is taken anew each time.
            cur = &units.back();
            // A default by position, "Unit 1" then "Unit 2"; a later name key replaces it.
            cur->strName = "Unit " + std::to_string(units.size());
            continue;
        }
        if (line.front() == '[') return fail("unknown section " + std::string(line));
        if (!cur) return fail("key outside a [unit] section");
        // Splits at the first '=', so "password = a=b" gives the value "a=b".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) return fail("expected key = value");
        std::string key(Trim(line.substr(0, eq)));
        std::string_view value = Trim(line.substr(eq + 1));
        std::string why;
        // Keys apply in file order, so when one is repeated within a unit the later value wins.
        if (!ApplySimKey(*cur, key, value, why)) return fail(why);
    }
    // Reached by empty text or text with comments only; a true result therefore means at least one
    // unit.
    if (units.empty()) {
        strError = "no [unit] section";
        return false;
    }
    return true;
}

bool LoadSimConfigFile(const std::string& strPath, std::vector<SimUnitConfig>& units, std::string& strError) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        strError = "cannot read " + strPath;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!ParseSimConfig(ss.str(), units, strError)) {
        strError = strPath + ": " + strError;
        return false;
    }
    return true;
}
