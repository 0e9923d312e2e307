/*
 * Turns event codes, numbers and times into the texts that are listed and shown. DecodeEvent is
 * the way in for a received field: it decodes the values, then fills the record and the event text
 * from them. Wording is looked up by string id, with the English of kTable as the fallback. The
 * replaceable lookup is shared by all callers and guarded by a mutex.
 */
#include "dvr/EventText.h"

#include <cstdio>
#include <mutex>

#include "platform/StringTable.h"

namespace {

using E = EventTextEntry;

// Codes without a row, such as 4 or 15, get the undefined text. In Menu rows the first id and text
// serve numbers up to 90, the second pair those above.
constexpr EventTextEntry kTable[] = {
    {1, 41605, "Power on", E::Plain, 0, nullptr},
    {2, 41606, "Power off", E::Plain, 0, nullptr},
    {3, 41607, "Admin.PW changed", E::Plain, 0, nullptr},
    {5, 41608, "Disk full", E::Plain, 0, nullptr},
    {6, 41609, "Disk mode change", E::Plain, 0, nullptr},
    {7, 41610, "Motion - Ch", E::TextNumber, 0, nullptr},
    {8, 41611, "Alarm on - Ch", E::TextNumber, 0, nullptr},
    {9, 41612, "Menu modified", E::NumberText, 0, nullptr},
    {10, 41613, "User password fail", E::Plain, 0, nullptr},
    {11, 41614, "Signal Loss - Ch", E::TextNumber, 0, nullptr},
    {12, 41615, "Exception repair", E::Plain, 0, nullptr},
    {13, 41616, "Floppy disk access", E::Plain, 0, nullptr},
    {14, 41617, "Signal on - Ch", E::TextNumber, 0, nullptr},
    {16, 41618, "Disk changed", E::Plain, 0, nullptr},
    {17, 41619, "Bad disk skipped", E::Plain, 0, nullptr},
    {19, 41620, "HDD Error", E::Plain, 0, nullptr},
    {21, 41621, "Fan failed", E::Plain, 0, nullptr},
    {22, 41622, "Event partition full", E::Plain, 0, nullptr},
    {23, 41623, "1394 hdd disconnected", E::Plain, 0, nullptr},
    {100, 41625, "Menu modified - camera", E::Menu, 41624, "CL menu modified - camera"},
    {101, 41627, "Menu modified - record", E::Menu, 41626, "CL menu modified - record"},
    {102, 41629, "Menu modified - alarm", E::Menu, 41628, "CL menu modified - alarm"},
    {103, 41631, "Menu modified - display", E::Menu, 41630, "CL menu modified - display"},
    {104, 41633, "Menu modified - audio", E::Menu, 41632, "CL menu modified - audio"},
    {105, 41635, "Menu modified - administration", E::Menu, 41634, "CL menu modified - administration"},
};

std::mutex g_csLookup;
EventStringLookup g_Lookup;

std::string Text(int id, const char* english) {
    {
        // The lock is held while the lookup runs. std::mutex is not recursive, so a lookup must
        // not call SetEventStringLookup or format an event text itself.
        std::lock_guard<std::mutex> lock(g_csLookup);
        if (g_Lookup) {
            std::string s = g_Lookup(id);
            if (!s.empty()) return s;
            return english;
        }
    }
    // The loaded language's text under the same id, when it has one.
    std::string s = CStringTable::Current().LoadString(static_cast<uint32_t>(id));
    return s.empty() ? std::string(english) : s;
}

std::string Printf(const char* fmt, int a, int b, int c, int d, int e, int f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
    return buf;
}

}  // namespace

const EventTextEntry* EventTextTable::Find(int nCode) {
    // These bounds are the lowest and highest codes of kTable; a row outside them would not be
    // found until they are widened.
    if (nCode < 1 || nCode > 105) return nullptr;
    for (const auto& e : kTable)
        if (e.nCode == nCode) return &e;
    return nullptr;
}

void SetEventStringLookup(EventStringLookup lookup) {
    std::lock_guard<std::mutex> lock(g_csLookup);
    g_Lookup = std::move(lookup);
}

std::string FormatEventText(int nEventCode, int nNumber) {
    const EventTextEntry* e = EventTextTable::Find(nEventCode);
    if (!e) return Text(EventTextTable::kUndefinedId, EventTextTable::kUndefinedText);
    char num[16];
    switch (e->form) {
    case E::Plain:
        return Text(e->nStringId, e->pszText);
    case E::TextNumber:
        // The number must stay last, because MakeEventPopupText takes the channel from the final
        // two characters. Parameter 4 arrives as number 5: "Motion - Ch 5".
        return Text(e->nStringId, e->pszText) + " " + std::to_string(nNumber);
    case E::Menu:
        // Code 100 with number 91 gives "CL menu modified - camera"; number 5 falls through and
        // gives "04 Menu modified - camera".
        if (nNumber > 90) return Text(e->nAltId, e->pszAlt);
        [[fallthrough]];
    case E::NumberText:
        // Taking 1 off gives back the raw parameter, so these texts count from 00 where channel
        // texts count from 1.
        std::snprintf(num, sizeof num, "%02d", nNumber - 1);
        return std::string(num) + " " + Text(e->nStringId, e->pszText);
    }
    return Text(EventTextTable::kUndefinedId, EventTextTable::kUndefinedText);
}

std::string FormatEventRecTime(const EventFieldValues& v) {
    // The fixed widths matter: RegroupEventRecTime cuts this text by position.
    return Printf("%04d%02d%02d%02d%02d%02d", v.nYear, v.nMonth, v.nDay, v.nHour, v.nMinute, v.nSecond);
}

std::string FormatEventDate(const EventFieldValues& v, int nDateType) {
    if (nDateType == 1)
        return Printf("%02d/%02d/%04d-%02d:%02d:%02d", v.nMonth, v.nDay, v.nYear, v.nHour, v.nMinute, v.nSecond);
    if (nDateType == 2)
        return Printf("%02d/%02d/%04d-%02d:%02d:%02d", v.nDay, v.nMonth, v.nYear, v.nHour, v.nMinute, v.nSecond);
    // Date types other than 1 (month first) and 2 (day first) fall back to year first.
    return FormatEventYearFirst(v);
}

std::string FormatEventYearFirst(const EventFieldValues& v) {
    return Printf("%04d/%02d/%02d-%02d:%02d:%02d", v.nYear, v.nMonth, v.nDay, v.nHour, v.nMinute, v.nSecond);
}

std::string RegroupEventRecTime(std::string_view t) {
    auto part = [&](size_t pos, size_t len) {
        // substr throws when it starts beyond the end, hence the test. The separators are added
        // regardless, so "20240305" gives "2024/03/05-::".
        return pos < t.size() ? std::string(t.substr(pos, len)) : std::string();
    };
    return part(0, 4) + "/" + part(4, 2) + "/" + part(6, 2) + "-" + part(8, 2) + ":" + part(10, 2) + ":" + part(12, 2);
}

DecodedEvent DecodeEvent(std::string_view field) {
    DecodedEvent d;
    d.values = DecodeEventField(field);
    d.rec.strTime = FormatEventRecTime(d.values);
    d.rec.nEventCode = d.values.nEventCode;
    // The record keeps the number counted from 1, while d.values keeps the raw parameter.
    d.rec.nChannel = d.values.Number();
    d.strText = FormatEventText(d.values.nEventCode, d.values.Number());
    return d;
}
