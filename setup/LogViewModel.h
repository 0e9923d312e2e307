#pragma once
// The unit's event log without its window: the search and page frames, the
// list rows with their time and event texts, the paging state, and Log
// Save's summary and blocks. Texts come from the string table as data.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/SetupOwner.h"

struct EventLogRecord {
    uint8_t year = 0;  // - 1900
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint8_t code = 0;
    uint8_t param = 0;
    bool operator==(const EventLogRecord&) const = default;
    // Record i of a reply: 16 digits from digit 6 + 16 i; false when the reply is short.
    static bool Read(std::string_view reply, size_t i, EventLogRecord& out);
    bool HasListDate() const { return year + 1900 >= 2000 && year + 1900 <= 2100 && month >= 1 && month <= 12; }
    bool HasSaveYear() const { return year + 1900 >= 2000 && year + 1900 <= 2100; }
    // Seconds of the wall-clock reading, for sorting and playback; -1 when no real date.
    int64_t TimeKey() const;
};

constexpr int IDS_LOG_TITLE = 41519;          // "Log View"
constexpr int IDS_LOG_COLUMN_TIME = 41539;    // "Time"
constexpr int IDS_LOG_COLUMN_EVENT = 41540;   // "Event"
constexpr int IDS_LOG_SELECT_FIRST = 41466;   // "Select a log first."
constexpr int IDS_LOG_SAVE_ASK = 41485;       // "Maybe take several minutes, Do you proccess log save?"
constexpr int IDS_LOG_NO_DATA = 41488;        // "Cannot access log data."
constexpr int IDS_LOG_REPLACE_ASK = 41462;    // "Already exist file. Do you want to replace it?"
constexpr int IDS_LOG_NO_FILE = 41463;        // "Cannot make log file."
constexpr int IDS_LOG_SAVE_TITLE = 41637;     // "Save log list"
constexpr int IDS_LOG_UNDEFINED = 41636;      // "undefined event"

// The event text of a record (the table of event codes).
std::string EventText(const EventLogRecord& r);
// The time text by the "Date Type" setting (1 m/d/y, 2 d/m/y, else y/m/d).
std::string TimeText(const EventLogRecord& r, int dateType);
// A unit name as part of a file name: no separators, no "..", no controls.
std::string SafeFileNamePart(std::string_view name);

struct LogRow {
    bool blank = true;
    EventLogRecord record;
    std::string time;   // "" on a blank row
    std::string event;
};

class CLogViewModel {
public:
    static constexpr int kPerPage = 16;
    static constexpr int kPerBlock = 30;
    enum Filter { kAll = 1, kSensor = 2, kDisk = 4, kOther = 8 };

    CLogViewModel(ISetupOwner& owner, int site, int unit, int dateType)
        : m_Owner(owner), m_nSite(site), m_nUnit(unit), m_nDateType(dateType) {}

    // Search from a date (year, month 1..12, day) with the filter bits.
    void Search(int year, int month, int day, int filter);
    void Previous();
    void Next();
    bool HasSearched() const { return !m_Pages.empty(); }
    const std::vector<LogRow>& Rows() const { return m_Rows; }
    int CurrentPage() const { return m_nCurPage; }
    std::vector<int> LoadedPages() const;
    void KeepAlive();

    // 1 "motion"/"sensor" as the event text begins, exact case (which the
    // table's own texts never match), else 0.
    static int IsMotionEntry(const LogRow& row);
    // YYYYMMDDhhmmss of a row; empty for a blank row.
    static std::string PlaybackTime(const LogRow& row);
    // Such a text as seconds of the unit's wall clock; -1 when it is none.
    static int64_t PlaybackSeconds(const std::string& time);

    // Log Save.
    struct SummaryEntry {
        uint8_t disk = 0;
        uint32_t records = 0;
    };
    // False when the summary cannot be read. Entries are as many as the reply holds.
    bool GetLogSummary(std::vector<SummaryEntry>& out);
    struct SaveHooks {
        // The file's path for position p (from 1); empty: cancelled.
        std::function<std::string(int position)> path;
        std::function<bool()> cancelled;
        std::function<void(uint32_t done, uint32_t total)> progress;
    };
    enum class SaveResult { Done, NoSummary, NoFile, BlockFailed, Cancelled };
    // Every disk of the summary into its file; the text of each file is
    // written whole once its disk is done (or the save ends).
    SaveResult SaveLog(const SaveHooks& hooks);
    // The lines of one block's first m records.
    std::string BlockLines(std::string_view reply, size_t m) const;

    std::string SearchFrame(int year, int month, int day, int filter) const;
    static std::string BlockFrame(uint8_t disk, uint32_t block);

private:
    bool RequestLogPage(int code, bool reverse);
    bool FillLogList(std::string_view reply, bool reverse);
    void SortLogList();
    std::string Get(std::string_view data);
    std::string Set(std::string_view data);

    ISetupOwner& m_Owner;
    int m_nSite, m_nUnit, m_nDateType;
    std::vector<LogRow> m_Rows;
    struct Page {
        int page;
        int count;
    };
    std::vector<Page> m_Pages;
    int m_nCurPage = 0, m_nFirstPage = 0, m_nLastPage = 0;
};
