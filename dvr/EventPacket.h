#pragma once
// The event record units send on both event paths: a keyword ("KAVEVENTS:"
// or "ZEMEVENTS:"), the unit's decimal index, ':' and a 16-character field of
// eight two-digit hex values. With a one-digit index the record is 28 bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kEventPacketSize = 28;     // the record with a one-digit index
constexpr size_t kEventKeywordSize = 10;    // "KAVEVENTS:"
constexpr size_t kEventFieldSize = 16;
constexpr size_t kEventMaxIndexDigits = 9;  // keeps the index inside an int
constexpr size_t kEventMaxRecordSize = kEventKeywordSize + kEventMaxIndexDigits + 1 + kEventFieldSize;

constexpr std::string_view kKavKeyword = "KAVEVENTS:";
constexpr std::string_view kZemKeyword = "ZEMEVENTS:";

struct EventPacket {
    bool bZem = false;    // came with "ZEMEVENTS:" (client-opened channel only)
    int nIndex = 0;       // the number between keyword and ':'
    std::string strField; // exactly 16 characters

    // The record as a unit writes it.
    std::string ToWire() const;
    static std::string Make(std::string_view keyword, int nIndex, std::string_view field);
};

// The eight values of an event field.
struct EventFieldValues {
    int nYear = 1900;  // already + 1900
    int nMonth = 0;
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nEventCode = 0;
    int nParameter = 0;
    int Number() const { return nParameter + 1; }  // the channel number for channel events
};

// Decodes the 16 characters with HexToInt per two-digit group, unchecked, as
// units have always been read. Fewer than 16 characters decode as far as
// they go (missing groups give 0).
EventFieldValues DecodeEventField(std::string_view field);

// True when the field is 16 hex digits whose date and time are possible
// (month 1-12, day 1-31, hour 0-23, minute and second 0-59). A record that
// fails this is dropped: it is damaged or misaligned, and listing it would
// show an impossible time and replay at a wrong one.
bool IsEventFieldValid(std::string_view field);
