/*
 * Pages a unit's event log into one growing row list and saves whole logs to text files. Search
 * resets the rows and page numbers, sends the search frame and, on "OK", asks for the first page;
 * Previous and Next ask for more only past the loaded range. A page reply goes through
 * FillLogList, which decodes its records, makes their texts and notes the page; the rows are then
 * sorted. SaveLog works apart from that list: it reads the summary of disks, then selects each
 * block with a Set and reads it with a Get.
 */
#include "setup/LogViewModel.h"

#include <algorithm>
#include <cstdio>

#include "platform/DataFiles.h"
#include "platform/LocalTime.h"
#include "platform/TextFormat.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupReply.h"

// Positions count hex digits, two per byte: six before the first record, then sixteen per record.
// For i = 2 the record starts at digit 38, which is byte 19, and the reply must have at least 54
// digits. On false, out is left as it was.
bool EventLogRecord::Read(std::string_view reply, size_t i, EventLogRecord& out) {
    const size_t at = 6 + 16 * i;
    if (at + 16 > reply.size()) return false;
    const size_t b = at / 2;
    uint8_t v[8];
    for (size_t k = 0; k < 8; ++k) v[k] = SetupReplyByte(reply, b + k);
    out = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    return true;
}

int64_t EventLogRecord::TimeKey() const {
    return DvrTimeToSeconds(DvrTime{year + 1900, month, day, hour, minute, second});
}

// A channel param counts from zero, so 0 is shown as 1, while a numbered text shows the param as
// it is. Codes without a case, such as 4 or 15, end at the undefined text.
std::string EventText(const EventLogRecord& r) {
    auto text = [](int id) { return LoadFormatted(static_cast<uint32_t>(id)); };
    auto channel = [&](int id) { return text(id) + " " + std::to_string(r.param + 1); };
    auto numbered = [&](int id) {
        char n[8];
        std::snprintf(n, sizeof n, "%02d", r.param);
        return std::string(n) + " " + text(id);
    };
    switch (r.code) {
    case 1: return text(41605);
    case 2: return text(41606);
    case 3: return text(41607);
    case 5: return text(41608);
    case 6: return text(41609);
    case 7: return channel(41610);
    case 8: return channel(41611);
    case 9: return numbered(41612);
    case 10: return text(41613);
    case 11: return channel(41614);
    case 12: return text(41615);
    case 13: return text(41616);
    case 14: return channel(41617);
    case 16: return text(41618);
    case 17: return text(41619);
    case 19: return text(41620);
    case 21: return text(41621);
    case 22: return text(41622);
    case 23: return text(41623);
    default: break;
    }
    if (r.code >= 100 && r.code <= 105) {
        // Each of these codes has two neighbouring string ids, the plain text and the one that
        // follows a number. Code 102 with param 4 gives "05 " and string 41629; with param 90 or
        // more it gives string 41628 alone.
        const int cl = 41624 + 2 * (r.code - 100);
        if (r.param + 1 <= 90) {
            char n[8];
            std::snprintf(n, sizeof n, "%02d", r.param + 1);
            return std::string(n) + " " + text(cl + 1);
        }
        return text(cl);
    }
    return text(IDS_LOG_UNDEFINED);
}

std::string TimeText(const EventLogRecord& r, int dateType) {
    char buf[40];
    const int y = r.year + 1900;
    if (dateType == 1)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d-%02d:%02d:%02d", r.month, r.day, y, r.hour, r.minute, r.second);
    else if (dateType == 2)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d-%02d:%02d:%02d", r.day, r.month, y, r.hour, r.minute, r.second);
    else
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d-%02d:%02d:%02d", y, r.month, r.day, r.hour, r.minute, r.second);
    return buf;
}

std::string SafeFileNamePart(std::string_view name) {
    std::string out;
    for (char c : name) {
        // Compared as unsigned, bytes from 0x80 up are kept; as a signed char they would be
        // negative and become '_'. "../a:b" turns into ".._a_b" here and into "_a_b" once the
        // leading dots are gone.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) ? '_' : c;
    }
    // Never "", "." or "..", nor a name the shell would hide.
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    return out.empty() ? std::string("unit") : out;
}

std::string CLogViewModel::Get(std::string_view data) {
    return m_Owner.SendCommand(m_nSite, m_nUnit, kSetupGetPath, data);
}
std::string CLogViewModel::Set(std::string_view data) {
    return m_Owner.SendCommand(m_nSite, m_nUnit, kSetupSetPath, data);
}

std::string CLogViewModel::SearchFrame(int year, int month, int day, int filter) const {
    // The year travels as one byte counted from 1900, so 2024 is sent as 124.
    return SetupCommandFrame::Make(0x40, {static_cast<uint8_t>(year - 1900), static_cast<uint8_t>(month),
                                          static_cast<uint8_t>(day), static_cast<uint8_t>(filter), kPerPage})
        .ToText();
}

std::string CLogViewModel::BlockFrame(uint8_t disk, uint32_t block) {
    // The block number goes low byte first: 300 (0x12C) is sent as 2C 01 00 00.
    return SetupCommandFrame::Make(0x45, {disk, static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8),
                                          static_cast<uint8_t>(block >> 16), static_cast<uint8_t>(block >> 24),
                                          kPerBlock})
        .ToText();
}

void CLogViewModel::Search(int year, int month, int day, int filter) {
    // The old result is dropped before the request, so after a refused search the list is empty
    // and Previous and Next do nothing.
    m_Rows.clear();
    m_Pages.clear();
    m_nCurPage = m_nFirstPage = m_nLastPage = 0;
    if (Set(SearchFrame(year, month, day, filter)) == "OK") RequestLogPage(0x41, false);
    SortLogList();
}

// False means no row was added, either because the reply was empty or because it held no whole
// record; callers then leave the current page where it is.
bool CLogViewModel::RequestLogPage(int code, bool reverse) {
    char data[3];
    std::snprintf(data, sizeof data, "%02x", code);
    const std::string reply = Get(data);
    if (reply.empty()) return false;
    return FillLogList(reply, reverse);
}

bool CLogViewModel::FillLogList(std::string_view reply, bool reverse) {
    // The count is the unit's; only records the reply really holds are taken.
    size_t n = SetupReplyData(reply, 0);
    size_t present = 0;
    EventLogRecord rec;
    while (present < n && EventLogRecord::Read(reply, present, rec)) ++present;
    n = present;
    if (n == 0) return false;
    const bool hadRows = !m_Rows.empty();
    for (size_t i = 0; i < n; ++i) {
        EventLogRecord::Read(reply, reverse ? n - 1 - i : i, rec);
        LogRow row;
        row.record = rec;
        // A record without a plausible year and month still gets a row, a blank one, so the page's
        // count equals the rows it added.
        if (rec.HasListDate()) {
            row.blank = false;
            row.time = TimeText(rec, m_nDateType);
            row.event = EventText(rec);
        }
        m_Rows.push_back(std::move(row));
    }
    const int count = static_cast<int>(n);
    // The caller moves m_nCurPage only after this returns, so the new page is numbered one beyond
    // the current one. A search starts at page 0 and earlier pages go negative; inserting those in
    // front keeps m_Pages in ascending order.
    if (reverse) {
        --m_nFirstPage;
        m_Pages.insert(m_Pages.begin(), Page{m_nCurPage - 1, count});
    } else if (hadRows) {
        ++m_nLastPage;
        m_Pages.push_back(Page{m_nCurPage + 1, count});
    } else {
        m_Pages.push_back(Page{0, count});
    }
    return true;
}

void CLogViewModel::Previous() {
    if (m_Pages.empty()) return;
    // After a search all three page numbers are 0, so the first Previous fetches page -1. A
    // following Next finds 0 within the loaded range and moves without a request.
    if (m_nCurPage - 1 < m_nFirstPage) {
        if (RequestLogPage(0x43, true)) --m_nCurPage;
    } else {
        --m_nCurPage;
    }
    SortLogList();
}

void CLogViewModel::Next() {
    if (m_Pages.empty()) return;
    if (m_nCurPage + 1 > m_nLastPage) {
        if (RequestLogPage(0x42, false)) ++m_nCurPage;
    } else {
        ++m_nCurPage;
    }
    SortLogList();
}

std::vector<int> CLogViewModel::LoadedPages() const {
    std::vector<int> out;
    for (const Page& p : m_Pages) out.push_back(p.page);
    return out;
}

void CLogViewModel::KeepAlive() { (void)(Set("800080") == "OK"); }

void CLogViewModel::SortLogList() {
    // Newest first by the time itself (the text order is wrong for the
    // month- and day-first date types); blank rows last.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [](const LogRow& a, const LogRow& b) {
        // A blank row's -2 lies below the -1 of a record whose date does not exist, such as 30
        // February, so such records stay above the blank rows.
        const int64_t ka = a.blank ? -2 : a.record.TimeKey(), kb = b.blank ? -2 : b.record.TimeKey();
        return ka > kb;
    });
}

int CLogViewModel::IsMotionEntry(const LogRow& row) {
    const std::string_view head = std::string_view(row.event).substr(0, 6);
    return head == "motion" || head == "sensor" ? 1 : 0;
}

std::string CLogViewModel::PlaybackTime(const LogRow& row) {
    if (row.blank) return {};
    const EventLogRecord& r = row.record;
    // Twenty bytes hold the widest output: four year digits, five fields of up to three digits
    // each, and the terminator.
    char buf[20];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", r.year + 1900, r.month, r.day, r.hour, r.minute,
                  r.second);
    return buf;
}

bool CLogViewModel::GetLogSummary(std::vector<SummaryEntry>& out) {
    out.clear();
    const std::string reply = Get("440044");
    if (reply.empty()) return false;
    const size_t n = SetupReplyData(reply, 0);
    for (size_t i = 0; i < n; ++i) {
        // Entry i: data bytes 1 + 5i .. 5 + 5i; only entries the reply holds.
        const size_t lastDigit = 2 * (2 + 1 + 5 * i + 5);
        if (lastDigit > reply.size()) break;
        SummaryEntry e;
        e.disk = SetupReplyData(reply, 1 + 5 * i);
        // The record count arrives low byte first, so the loop starts at the highest byte and
        // shifts: 2C 01 00 00 gives 300.
        for (int k = 3; k >= 0; --k) e.records = e.records << 8 | SetupReplyData(reply, 2 + 5 * i + size_t(k));
        out.push_back(e);
    }
    return true;
}

std::string CLogViewModel::BlockLines(std::string_view reply, size_t m) const {
    std::string out;
    EventLogRecord rec;
    for (size_t k = 0; k < m && EventLogRecord::Read(reply, k, rec); ++k) {
        // Only the year is tested here, so a record with month 0 is written to the file although
        // the list shows it as a blank row.
        if (!rec.HasSaveYear()) continue;
        out += TimeText(rec, m_nDateType) + "  -   " + EventText(rec) + " \r\n";
    }
    return out;
}

// Stops at the first disk that does not finish; files of earlier disks stay. After a cancel or a
// failed block the lines gathered so far are still written, and if that write fails the result is
// NoFile instead.
CLogViewModel::SaveResult CLogViewModel::SaveLog(const SaveHooks& hooks) {
    std::vector<SummaryEntry> summary;
    if (!GetLogSummary(summary)) return SaveResult::NoSummary;
    auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    for (size_t p = 0; p < summary.size(); ++p) {
        const std::string path = hooks.path ? hooks.path(static_cast<int>(p + 1)) : std::string();
        if (path.empty()) return SaveResult::NoFile;
        // The file is made empty first, as a created file would be.
        if (!WriteFileAtomic(path, "", 0)) return SaveResult::NoFile;
        const uint32_t total = summary[p].records;
        std::string text;
        SaveResult result = SaveResult::Done;
        uint32_t done = 0;
        // Rounds up: 65 records need 3 blocks. With no records the loop is skipped and the file
        // stays empty.
        const uint32_t blocks = total / kPerBlock + (total % kPerBlock ? 1 : 0);
        for (uint32_t k = 0; k < blocks; ++k) {
            if (cancelled()) {
                result = SaveResult::Cancelled;
                break;
            }
            // The Set selects the block that the Get then reads, so their order matters. Any
            // answer to the Set that is not empty lets the Get go ahead, not just "OK".
            const std::string reply =
                Set(BlockFrame(summary[p].disk, k)).empty() ? std::string() : Get("450045");
            if (reply.empty()) {
                result = SaveResult::BlockFailed;
                break;
            }
            // The last block takes the remainder, or a full 30 when there is none. For 65 records
            // m is 30, 30 and 5, and progress reports 30, 60 and 65.
            const uint32_t m = k + 1 < blocks || total % kPerBlock == 0 ? kPerBlock : total % kPerBlock;
            text += BlockLines(reply, m);
            done += m;
            if (hooks.progress) hooks.progress(done, total);
        }
        if (!WriteFileAtomic(path, text.data(), text.size())) return SaveResult::NoFile;
        if (result != SaveResult::Done) return result;
    }
    return SaveResult::Done;
}

int64_t CLogViewModel::PlaybackSeconds(const std::string& t) {
    // With exactly 14 digits, stoi gets short pieces of pure digits and cannot throw. The empty
    // text of a blank row ends here with -1.
    if (t.size() != 14 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    auto num = [&](size_t at, size_t n) { return std::stoi(t.substr(at, n)); };
    return DvrTimeToSeconds(DvrTime{num(0, 4), num(4, 2), num(6, 2), num(8, 2), num(10, 2), num(12, 2)});
}
