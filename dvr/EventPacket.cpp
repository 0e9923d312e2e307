/*
 * Writes event records in the units' form and reads a record's 16-character field back into
 * numbers. Decoding tolerates short fields, so callers that need a sound record use
 * IsEventFieldValid, which decodes and then judges the ranges.
 */
#include "dvr/EventPacket.h"

#include "dvr/HexText.h"

std::string EventPacket::Make(std::string_view keyword, int nIndex, std::string_view field) {
    std::string s(keyword);
    s += std::to_string(nIndex);
    s += ':';
    s += field;
    return s;
}

std::string EventPacket::ToWire() const { return Make(bZem ? kZemKeyword : kKavKeyword, nIndex, strField); }

EventFieldValues DecodeEventField(std::string_view field) {
    auto group = [&](size_t i) -> int {
        if (i >= field.size()) return 0;
        return static_cast<int>(HexToInt(field.substr(i, 2)));
    };
    EventFieldValues v;
    // The first pair counts years from 1900: hex 7E is 126 and gives 2026.
    v.nYear = group(0) + 1900;
    v.nMonth = group(2);
    v.nDay = group(4);
    v.nHour = group(6);
    v.nMinute = group(8);
    v.nSecond = group(10);
    v.nEventCode = group(12);
    // The parameter is the field's last two characters.
    v.nParameter = field.size() >= 2 ? static_cast<int>(HexToInt(field.substr(field.size() - 2))) : 0;
    return v;
}

bool IsEventFieldValid(std::string_view field) {
    // The parameter is read from the end of the field, so only at exactly 16 characters is it sure
    // to be the pair after the event code.
    if (field.size() != kEventFieldSize) return false;
    for (char c : field) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    EventFieldValues v = DecodeEventField(field);
    return v.nMonth >= 1 && v.nMonth <= 12 && v.nDay >= 1 && v.nDay <= 31 && v.nHour <= 23 && v.nMinute <= 59 &&
           v.nSecond <= 59;
}
