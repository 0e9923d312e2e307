#pragma once
// One listed event, the event-code texts and the time texts of an event.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dvr/EventPacket.h"
#include "platform/StringIds.h"

// One received event as the event list keeps it.
struct EventRec {
    int32_t uniqueIden = 0;
    std::string strTime;     // 14 digits yyyymmddhhmmss
    int32_t nEventCode = 0;
    int32_t nChannel = 0;    // the parameter + 1
};

// Event code to string-table id and English text. Codes 100-105 have a
// second text (nAltId/pszAlt) for numbers above 90.
struct EventTextEntry {
    int nCode;
    int nStringId;
    const char* pszText;
    enum Form { Plain, TextNumber, NumberText, Menu } form;
    int nAltId;
    const char* pszAlt;
};

struct EventTextTable {
    static constexpr int kUndefinedId = IDS_EVENT_UNDEFINED;
    static constexpr const char* kUndefinedText = "undefined event";
    static constexpr int kTimeMessage = 50;  // the unit's clock message, never listed
    static constexpr int kMotion = 7;
    static constexpr int kAlarm = 8;

    // The row of a code, or null (then the undefined text applies).
    static const EventTextEntry* Find(int nCode);
};

// Texts come from the program's string table (CStringTable) under their ids,
// English from the table above where it has none. A lookup set here replaces
// the string table (tests); empty answers give the English text.
using EventStringLookup = std::function<std::string(int nStringId)>;
void SetEventStringLookup(EventStringLookup lookup);

// The event text of a code and number (the parameter + 1).
std::string FormatEventText(int nEventCode, int nNumber);

// Time texts.
std::string FormatEventRecTime(const EventFieldValues& v);        // yyyymmddhhmmss
std::string FormatEventDate(const EventFieldValues& v, int nDateType);  // DATE column and popup
std::string FormatEventYearFirst(const EventFieldValues& v);      // yyyy/mm/dd-hh:mm:ss
// An EventRec time regrouped year first; shorter texts give empty groups.
std::string RegroupEventRecTime(std::string_view strTime);

// Everything the event handler takes from one field.
struct DecodedEvent {
    EventFieldValues values;
    EventRec rec;          // uniqueIden left 0 for the caller to fill
    std::string strText;   // FormatEventText
};
DecodedEvent DecodeEvent(std::string_view field);
