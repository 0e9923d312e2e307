// The setup CGI of a unit: "Connect:000", "Get:", "Set:" and "Close", each
// behind HTTP Basic with the unit's ID and password, answered in the
// "RetString:" header.
#include <algorithm>
#include <cstdio>

#include "dvr/HexText.h"
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimSetupStore.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

constexpr const char* kSetupCgi = "/cgi-bin/setup-cgi";
constexpr size_t kMaxRecorded = 10000;

std::vector<uint8_t> HexBytes(std::string_view text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<uint8_t>(HexToInt(text.substr(i, 2))));
    return out;
}

// Empty text passes, so size has to be tested separately where it matters.
bool IsHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Builds code, length, data and checksum as hex text, the checksum being the low byte of the sum
// of all before it. Code 0x30 with data 05 00 gives 30+02+05+00 = 37 and the text "3002050037";
// with badChecksum it ends in "38".
std::string FrameText(uint8_t code, const std::vector<uint8_t>& data, bool badChecksum) {
    // A block longer than 255 bytes (the motion area of 16 channels) still
    // carries its low byte in the length field; readers go by position.
    std::vector<uint8_t> bytes{code, static_cast<uint8_t>(data.size() & 0xFF)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<uint8_t>((sum + (badChecksum ? 1 : 0)) & 0xFF));
    const bool upper = code >= 0x90 && code <= 0x93;
    std::string out;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", b);
        out += buf;
    }
    return out;
}

bool Authorized(const CSimUnit& unit, const SimRequest& req) {
    return req.bHasCredentials && req.strAuthUser == unit.Config().strId &&
           req.strAuthPassword == unit.Config().strPassword;
}

void SendRefusal(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    SimReply r;
    r.nStatus = 401;
    r.strReason = "Unauthorized";
    r.Add("WWW-Authenticate", "Basic realm=\"DVR\"");
    r.Add("Content-Type", "text/html");
    std::string page = "<html><body>401 Unauthorized</body></html>";
    r.body.assign(page.begin(), page.end());
    unit.Reply(conn, req, std::move(r));
}

// Answers with "RetString: <value>" unless a fault says otherwise.
void SendAnswer(CSimUnit& unit, const SimRequest& req, CSimConnection& conn, SimSetupFault fault,
                const std::string& value, SimSetupFrame frame) {
    CSimSetupStore& store = unit.State<CSimSetupStore>();
    // When Sleep returns false the request ends with neither a record nor a reply; otherwise the
    // normal value follows after the wait.
    if (fault == SimSetupFault::Stall && !conn.Sleep(2500)) return;
    SimReply r;
    r.Add("Server", "dvrsim");
    r.Add("Content-Type", "text/plain");
    // Units put "RetString:" last.
    if (fault == SimSetupFault::NoOk) {
        r.Add("RetString", "NG");
        frame.strReply = "NG";
    } else if (fault != SimSetupFault::EmptyReply) {
        r.Add("RetString", value);
        frame.strReply = value;
    }
    // Recorded before the reply goes out, so a client that has its answer can rely on finding the
    // frame in Transcript().
    store.Record(std::move(frame));
    unit.Reply(conn, req, std::move(r));
}

void OnSetup(CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
    CSimSetupStore& store = unit.State<CSimSetupStore>();
    // Must come before TakeFault and Answer, since the config's faults and the default blocks are
    // put in here.
    store.EnsureLoaded(unit);
    const std::string& q = req.strQuery;
    SimSetupFrame frame;
    frame.bAuthorized = Authorized(unit, req);
    int key = -1;
    if (q == "Connect:000") {
        frame.strKind = "Connect";
        key = CSimSetupStore::kConnect;
    } else if (q == "Close") {
        frame.strKind = "Close";
        key = CSimSetupStore::kClose;
    } else if (q.rfind("Get:", 0) == 0 || q.rfind("Set:", 0) == 0) {
        frame.strKind = q.substr(0, 3);
        frame.strData = q.substr(4);
        if (frame.strData.size() >= 2 && IsHex(frame.strData.substr(0, 2)))
            frame.nCode = static_cast<int>(HexToInt(frame.strData.substr(0, 2)));
        key = frame.nCode;
    } else {
        frame.strKind = "Unknown";
        frame.strData = q;
    }
    // A refused frame is recorded but takes no fault, so a counted fault waits for the next
    // authorised request.
    if (!frame.bAuthorized) {
        store.Record(frame);
        return SendRefusal(unit, req, conn);
    }
    SimSetupFault fault = key >= 0 ? store.TakeFault(key) : SimSetupFault::None;

    if (frame.strKind == "Connect") {
        store.SetSessionOpen(true);
        return SendAnswer(unit, req, conn, fault, "OK", std::move(frame));
    }
    if (frame.strKind == "Close") {
        store.SetSessionOpen(false);
        return SendAnswer(unit, req, conn, fault, "OK", std::move(frame));
    }
    if (frame.strKind == "Get") {
        // The bare code, or a whole zero-length frame for 0x44, 0x45, 0x6F.
        std::optional<std::vector<uint8_t>> block;
        // Two digits are the bare code; six are code, length and checksum, as in "440044".
        if (frame.nCode >= 0 && IsHex(frame.strData) && (frame.strData.size() == 2 || frame.strData.size() == 6))
            block = store.Answer(static_cast<uint8_t>(frame.nCode));
        if (!block) return SendAnswer(unit, req, conn, SimSetupFault::NoOk, "", std::move(frame));
        std::string text = FrameText(static_cast<uint8_t>(frame.nCode), *block, fault == SimSetupFault::BadChecksum);
        return SendAnswer(unit, req, conn, fault, "OK " + text, std::move(frame));
    }
    if (frame.strKind == "Set") {
        const std::string& d = frame.strData;
        std::vector<uint8_t> bytes = IsHex(d) && d.size() % 2 == 0 ? HexBytes(d) : std::vector<uint8_t>{};
        // Code, length and checksum are the least a frame can hold. Bad hex or an odd digit count
        // gave an empty vector above and fails here as well.
        bool valid = bytes.size() >= 3;
        if (valid) {
            unsigned sum = 0;
            for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
            // For "3002050037" the bytes before the last add up to 0x37, which matches. The length
            // byte is summed but not compared with the data's size.
            valid = (sum & 0xFF) == bytes.back();
        }
        if (!valid) return SendAnswer(unit, req, conn, SimSetupFault::NoOk, "", std::move(frame));
        uint8_t code = bytes[0];
        std::vector<uint8_t> data(bytes.begin() + 2, bytes.end() - 1);
        // Any fault leaves the store unchanged, even one under which the client still reads "OK".
        if (fault == SimSetupFault::None) store.ApplySet(code, std::move(data));
        return SendAnswer(unit, req, conn, fault, "OK", std::move(frame));
    }
    SendAnswer(unit, req, conn, SimSetupFault::NoOk, "", std::move(frame));
}

SimRegistrar s_reg([](CSimRegistry& r) { r.AddCgi(kSetupCgi, "", &OnSetup); });

}  // namespace

namespace {
std::vector<std::array<uint8_t, 8>> GeneratedLog(size_t count, uint8_t firstParam);
}  // namespace

// Fills the store once, on the first call: zeroed blocks, then the sample values, then the
// config's "setup." entries, each step overriding the one before.
void CSimSetupStore::EnsureLoaded(const CSimUnit& unit) {
    std::lock_guard<std::mutex> lock(m_cs);
    if (m_bLoaded) return;
    m_bLoaded = true;
    // A log given through SetEventLog before the first request is kept, unless it is empty.
    if (m_eventLog.empty()) m_eventLog = {{0, GeneratedLog(65, 0)}, {1, GeneratedLog(20, 5)}};
    const SimUnitConfig& cfg = unit.Config();
    // Sizes the blocks before the indexed writes below, which rely on these lengths. A block set
    // earlier under one of these codes is replaced.
    for (const auto& [code, len] : DefaultLengths(cfg.nModel)) m_blocks[code].assign(len, 0);
    const size_t n = (cfg.nModel == 900 || cfg.nModel == 910 || cfg.nModel == 920) ? 9 : 16;
    // A unit that answers with something to show: versions, port texts,
    // titles, disks, a mail server with a recipient, its clock.
    m_blocks[0x70] = {'3', '2', '1', '1', '4', '0', '2'};
    for (size_t ch = 0; ch < n; ++ch) {
        const std::string title = "CAM" + std::to_string(ch + 1);
        // Titles sit in 16-byte slots padded with zeros: channel index 9 gets "CAM10" at offset
        // 144.
        std::copy(title.begin(), title.end(), m_blocks[0x60].begin() + static_cast<std::ptrdiff_t>(16 * ch));
        for (size_t k = 0; k < 4; ++k) m_blocks[0x62][4 * ch + k] = 50;
    }
    m_blocks[0x30] = {0x05, 0x00};
    m_blocks[0x6C] = {0x01, 90, 80, 2,
                      0x81, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x10, 0x00,  // 1: main, IDE PM, event part; 512 GB, 128 used
                      0x00, 0x40, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,        // event part: 2 GB, 0.5 used
                      0x0A, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}; // 2: backup, USB; 256 GB
    {
        auto& mail = m_blocks[0x6E];
        const std::string server = "smtp.example.com";
        std::copy(server.begin(), server.end(), mail.begin());
        mail[32] = 25;
        mail[34] = 0x0F;
        mail[37] = 23, mail[38] = 50;
        mail[42] = 0x04;
        // The number of mail users, matching the single entry below; ApplySet trims the list by
        // this byte.
        mail[43] = 1;
        std::vector<uint8_t> user{1, 'G', 'u', 'a', 'r', 'd', 0, 0, 0};
        const std::string address = "guard@example.com";
        user.insert(user.end(), address.begin(), address.end());
        m_mailUsers = {user};
    }
    // Alarm and record blocks. The frames of 0x16, 0x17 and 0x20 carry no
    // channel or output field; this unit reads it from the byte it keeps for
    // the client: the mode byte's low nibble, the area channel byte, the low
    // two bits of the output flags.
    m_nModel = cfg.nModel;
    const size_t rows = (cfg.nModel == 1610 || cfg.nModel == 910) ? 16 : 12;
    m_blocks[0x12] = {3};
    m_blocks[0x13] = {5};
    for (size_t ch = 0; ch < n; ++ch) {
        m_blocks[0x16][2 * ch] = static_cast<uint8_t>(ch);
        m_blocks[0x16][2 * ch + 1] = 5;
        // A channel's part is its number and two bytes a row: 33 bytes with 16 rows, so channel 2
        // starts at 66, or 25 with 12 rows.
        m_blocks[0x17][ch * (1 + 2 * rows)] = static_cast<uint8_t>(ch);
    }
    for (uint8_t o = 0; o < 4; ++o) {
        m_blocks[0x20][2 * o] = static_cast<uint8_t>(0x10 | o);
        m_blocks[0x20][2 * o + 1] = 30;
    }
    for (size_t i = 0; i < 16; ++i) {
        const std::string name = "Alarm " + std::to_string(i + 1);
        // Eight names go in each block: i = 9 puts "Alarm 10" in 0x75 at offset 16.
        std::copy(name.begin(), name.end(), m_blocks[i < 8 ? 0x74 : 0x75].begin() + static_cast<std::ptrdiff_t>(16 * (i % 8)));
    }
    m_blocks[0x7A] = {1, 5};
    m_blocks[0x90] = {108, 3, 1, 10, 0, 0, 0};
    m_blocks[0x91][1] = 60;
    m_blocks[0x91][2] = 13 << 3;
    m_blocks[0x92] = {1, 108, 3, 30, 2, 0, 108, 10, 26, 3, 0};
    m_blocks[0x93] = {108, 3, 1, 10, 0, 108, 3, 1, 11, 30, 0, 0, 0};
    auto& tel = m_blocks[0x72];
    tel[0] = 1;
    tel[1] = 3;
    const std::string portA = "PTZ Pelco-D", portB = "Keyboard";
    std::copy(portA.begin(), portA.end(), tel.begin() + 2);
    std::copy(portB.begin(), portB.end(), tel.begin() + 32);
    for (const auto& [k, v] : cfg.extra) {
        // The 12 characters of the prefix and two hex digits make 14. The -1 keeps the fault in
        // force until it is cleared or replaced, and a name not in the table is ignored.
        if (k.rfind("setup.fault.", 0) == 0 && k.size() == 14 && IsHex(k.substr(12))) {
            static const std::map<std::string, SimSetupFault> kinds{{"empty", SimSetupFault::EmptyReply},
                                                                     {"nook", SimSetupFault::NoOk},
                                                                     {"stall", SimSetupFault::Stall},
                                                                     {"badsum", SimSetupFault::BadChecksum}};
            if (auto it = kinds.find(v); it != kinds.end())
                m_faults[static_cast<int>(HexToInt(k.substr(12)))] = {it->second, -1};
            continue;
        }
        // Takes "setup.XX" with a hex value: "setup.30" set to "0500" makes block 0x30 the bytes
        // 05 00. The new length is not held to the default, so later code must check sizes.
        if (k.rfind("setup.", 0) != 0 || k.size() != 8 || !IsHex(k.substr(6)) || !IsHex(v)) continue;
        m_blocks[static_cast<uint8_t>(HexToInt(k.substr(6)))] = HexBytes(v);
    }
}

// The sizes follow the channel count and the row count, which EnsureLoaded works out again; change
// both places together or its offsets no longer fit.
std::map<uint8_t, size_t> CSimSetupStore::DefaultLengths(int model) {
    const bool nine = model == 900 || model == 910 || model == 920;
    const size_t n = nine ? 9 : 16;
    const size_t rows = (model == 1610 || model == 910) ? 16 : 12;
    return {
        {0x12, 1},  {0x13, 1},  {0x16, 2 * n},  {0x17, n * (1 + 2 * rows)},
        {0x20, 8},  {0x21, 16}, {0x30, 2},      {0x41, 0x80},
        {0x42, 0x80}, {0x43, 0x80}, {0x44, 16}, {0x45, 6},
        {0x51, 4},  {0x60, 16 * n}, {0x62, nine ? 36u : 64u}, {0x64, nine ? 36u : 59u},
        {0x66, 4},  {0x68, 5},  {0x6A, 2},      {0x6C, 3},
        {0x6E, 0x2C}, {0x70, 7},     {0x72, 62},
        {0x74, 0x80}, {0x75, 0x80}, {0x7A, 2},  {0x90, 7},
        {0x91, 0x21}, {0x92, 0x0B}, {0x93, 0x0D}, {0x94, 2},
        {0xD0, 8},
    };
}

std::optional<std::vector<uint8_t>> CSimSetupStore::Block(uint8_t code) const {
    std::lock_guard<std::mutex> lock(m_cs);
    auto it = m_blocks.find(code);
    if (it == m_blocks.end()) return std::nullopt;
    return it->second;
}

void CSimSetupStore::SetBlock(uint8_t code, std::vector<uint8_t> data) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_blocks[code] = std::move(data);
}

// A negative count lasts until cleared, 0 is no fault, and a positive one is the number of times
// it is given.
void CSimSetupStore::SetFault(int key, SimSetupFault fault, int count) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_faults[key] = {fault, count};
}

void CSimSetupStore::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_faults.clear();
}

SimSetupFault CSimSetupStore::TakeFault(int key) {
    std::lock_guard<std::mutex> lock(m_cs);
    auto it = m_faults.find(key);
    if (it == m_faults.end() || it->second.count == 0) return SimSetupFault::None;
    // With a count of 2 the fault is returned twice, then the entry stays at 0 and gives None.
    if (it->second.count > 0) --it->second.count;
    return it->second.kind;
}

bool CSimSetupStore::SessionOpen() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_bOpen;
}

void CSimSetupStore::SetSessionOpen(bool open) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_bOpen = open;
}

void CSimSetupStore::Record(SimSetupFrame frame) {
    std::lock_guard<std::mutex> lock(m_cs);
    // At 10000 frames the oldest 5000 go, so 5001 remain after the new one and earlier positions
    // shift.
    if (m_transcript.size() >= kMaxRecorded) m_transcript.erase(m_transcript.begin(), m_transcript.begin() + kMaxRecorded / 2);
    m_transcript.push_back(std::move(frame));
}

std::vector<SimSetupFrame> CSimSetupStore::Transcript() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_transcript;
}

void CSimSetupStore::ClearTranscript() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_transcript.clear();
}

namespace {
// A log that runs from 2024-03-01 in steps of 37 minutes through the event codes.
std::vector<std::array<uint8_t, 8>> GeneratedLog(size_t count, uint8_t firstParam) {
    static const uint8_t kCodes[] = {1, 7, 11, 14, 5, 9, 100, 8, 4, 2};
    std::vector<std::array<uint8_t, 8>> out;
    for (size_t i = 0; i < count; ++i) {
        const int minutes = static_cast<int>(i) * 37;
        // Record 40 is at 1480 minutes: day 2, 00:40. The month byte is fixed, so count has to
        // stay small enough for the days to fit in March.
        const int day = 1 + minutes / 1440, hour = minutes / 60 % 24, minute = minutes % 60;
        out.push_back({124, 3, static_cast<uint8_t>(day), static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                       static_cast<uint8_t>(i % 60), kCodes[i % std::size(kCodes)],
                       static_cast<uint8_t>((firstParam + i) % 16)});
    }
    return out;
}
}  // namespace

void CSimSetupStore::SetEventLog(std::map<uint8_t, std::vector<std::array<uint8_t, 8>>> log) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_eventLog = std::move(log);
}

std::map<uint8_t, std::vector<std::array<uint8_t, 8>>> CSimSetupStore::EventLog() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_eventLog;
}

// The caller holds m_cs, which cannot be locked twice, so this must not lock it. Paging moves
// m_nLogPos, so the same code can give a different answer next time.
std::optional<std::vector<uint8_t>> CSimSetupStore::LogAnswer(uint8_t code) {
    auto page = [&](size_t from) {
        std::vector<uint8_t> out{0};
        const auto& log = m_eventLog[0];
        for (size_t i = from; i < log.size() && out[0] < 16; ++i) {
            out.insert(out.end(), log[i].begin(), log[i].end());
            ++out[0];
        }
        return out;
    };
    if (code == 0x41 || code == 0x42 || code == 0x43) {
        if (!m_bLogSearched) return std::vector<uint8_t>{0};
        if (code == 0x42) {
            // With 65 records and a search from the start, pages begin at 0, 16, 32, 48 and 64; at
            // 64 the next step gives an empty page and the position stays.
            if (m_nLogPos + 16 >= m_eventLog[0].size()) return std::vector<uint8_t>{0};
            m_nLogPos += 16;
        } else if (code == 0x43) {
            if (m_nLogPos == 0) return std::vector<uint8_t>{0};
            // A search can leave a position that is no multiple of 16, so going back from 5 stops
            // at 0 instead of wrapping.
            m_nLogPos = m_nLogPos >= 16 ? m_nLogPos - 16 : 0;
        }
        return page(m_nLogPos);
    }
    if (code == 0x44) {
        std::vector<uint8_t> out{static_cast<uint8_t>(m_eventLog.size())};
        for (const auto& [disk, log] : m_eventLog) {
            const uint32_t n = static_cast<uint32_t>(log.size());
            // Each disk takes five bytes, its number and the record count with the low byte first:
            // 65 is 41 00 00 00.
            out.insert(out.end(), {disk, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                   static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)});
        }
        return out;
    }
    // 0x45: the skipped byte, then the 30 records of the chosen block.
    std::vector<uint8_t> out{0};
    const auto& log = m_eventLog[m_nLogDisk];
    // Block 2 of a 65-record log covers records 60 to 64; a block past the end gives just the
    // leading zero.
    for (size_t i = size_t{m_nLogBlock} * 30; i < log.size() && i < size_t{m_nLogBlock} * 30 + 30; ++i)
        out.insert(out.end(), log[i].begin(), log[i].end());
    return out;
}

// Called by ApplySet with m_cs held. Data that is too short changes nothing.
void CSimSetupStore::LogSet(uint8_t code, const std::vector<uint8_t>& data) {
    if (code == 0x40 && data.size() >= 3) {
        // The page starts at the first record on or after the date.
        const auto& log = m_eventLog[0];
        m_nLogPos = 0;
        const std::array<uint8_t, 3> from{data[0], data[1], data[2]};
        // The arrays compare year, month, day in that order, which finds the right place only in a
        // log sorted by date. A date after the last record leaves the position at the end, and the
        // page is empty.
        while (m_nLogPos < log.size() && std::array<uint8_t, 3>{log[m_nLogPos][0], log[m_nLogPos][1],
                                                                 log[m_nLogPos][2]} < from)
            ++m_nLogPos;
        m_bLogSearched = true;
    } else if (code == 0x45 && data.size() >= 5) {
        m_nLogDisk = data[0];
        m_nLogBlock = uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16 | uint32_t{data[4]} << 24;
    }
}

std::optional<std::vector<uint8_t>> CSimSetupStore::Answer(uint8_t code) {
    std::lock_guard<std::mutex> lock(m_cs);
    if (code >= 0x41 && code <= 0x45) return LogAnswer(code);
    if (code == 0x6F) {
        // An index past the list gives no answer, which OnSetup turns into "NG".
        if (m_nMailSelect >= m_mailUsers.size()) return std::nullopt;
        return m_mailUsers[m_nMailSelect];
    }
    if (code == 0x94 && m_bBackupRunning && !m_backupScript.empty()) {
        // Each call moves one step on and the last state repeats: three states are read as 0, 1,
        // 2, 2.
        auto [status, percent] = m_backupScript[std::min(m_nBackupStep, m_backupScript.size() - 1)];
        ++m_nBackupStep;
        return std::vector<uint8_t>{status, percent};
    }
    auto it = m_blocks.find(code);
    if (it == m_blocks.end()) return std::nullopt;
    return it->second;
}

// Takes the data of a frame OnSetup has checked. Cases that return have dealt with it; those that
// break also store it as the code's whole block.
void CSimSetupStore::ApplySet(uint8_t code, std::vector<uint8_t> data) {
    std::lock_guard<std::mutex> lock(m_cs);
    if (code == 0x40 || code == 0x45) return LogSet(code, data);
    switch (code) {
    case 0x80:
    case 0x96:
    case 0x1F: return;  // control frames carry no block
    case 0x98:
        // A start needs a 0x93 since the last one; without it nothing changes, so a repeated 0x98
        // is counted once.
        if (m_bBackupJob) {
            m_bBackupJob = false;
            m_bBackupRunning = true;
            m_nBackupStep = 0;
            ++m_nBackupsStarted;
        }
        return;
    case 0x93:
        m_bBackupJob = true;
        break;
    case 0x6C: {
        auto& b = m_blocks[code];
        if (b.size() < 3) b.resize(3);
        if (data.size() >= 3) {
            // Only the lowest bit is taken from the client, and the disk list behind the three
            // bytes is kept.
            b[0] = static_cast<uint8_t>((b[0] & ~1) | (data[0] & 1));
            b[1] = data[1];
            b[2] = data[2];
        }
        return;
    }
    case 0x6F:
        if (!data.empty()) m_nMailSelect = data[0];
        return;
    case 0x16:
    case 0x17:
    case 0x20:
    case 0x21: {
        // One channel's or output's part of the block, found as the comment
        // on the defaults says.
        auto& b = m_blocks[code];
        size_t at = 0, size = 0;
        // A first byte of 0x23 means channel 3 and writes bytes 6 and 7.
        if (code == 0x16 && data.size() == 2) at = 2u * (data[0] & 0x0F), size = 2;
        // 33 is 1 + 2 * 16, so it fits only the models with 16 rows; for others size stays 0 and
        // nothing is copied.
        if (code == 0x17 && data.size() == 33 && (m_nModel == 1610 || m_nModel == 910)) at = 33u * data[0], size = 33;
        if (code == 0x20 && data.size() == 2) at = 2u * (data[0] & 3), size = 2;
        if (code == 0x21 && data.size() == 5 && data[4] < 4) at = 4u * data[4], size = 4;
        // The bound matters with nine channels: 0x16 then has 18 bytes, and channel 9 would start
        // at 18.
        if (size != 0 && at + size <= b.size()) std::copy_n(data.begin(), size, b.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    case 0x78:
        if (!data.empty() && data[0] < 100) {
            // Adding index 3 to a list of one creates entries 1 and 2 as nine zero bytes.
            if (m_mailUsers.size() <= data[0]) m_mailUsers.resize(data[0] + 1u, std::vector<uint8_t>(9, 0));
            m_mailUsers[data[0]].assign(data.begin() + 1, data.end());
        }
        return;
    case 0x6E:
        // Shrinks the list only; a larger count adds no users.
        if (data.size() > 43 && m_mailUsers.size() > data[43]) m_mailUsers.resize(data[43]);
        break;
    default: break;
    }
    m_blocks[code] = std::move(data);
}

std::vector<std::vector<uint8_t>> CSimSetupStore::MailUsers() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_mailUsers;
}

// The step is left alone; the next accepted 0x98 sets it to 0.
void CSimSetupStore::SetBackupScript(std::vector<std::pair<uint8_t, uint8_t>> states) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_backupScript = std::move(states);
}

int CSimSetupStore::BackupsStarted() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_nBackupsStarted;
}
