// Event records, their framing in a stream, the event texts and time texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvr/EventStreamFramer.h"
#include "dvr/EventText.h"

namespace {

// Appends the bytes and then asks for packets until the framer needs more, since one write can
// hold several records. Any other result is a dropped stretch, collected only if the caller passes
// pDrops. An unfinished record stays in the framer for the next call.
std::vector<EventPacket> FeedAll(CEventStreamFramer& f, const std::string& bytes, std::vector<EventFrame>* pDrops = nullptr) {
    std::vector<EventPacket> out;
    f.Append(bytes.data(), bytes.size());
    EventPacket p;
    for (EventFrame r; (r = f.Next(p)) != EventFrame::NeedMore;) {
        if (r == EventFrame::Record) out.push_back(p);
        else if (pDrops) pDrops->push_back(r);
    }
    return out;
}

}  // namespace

TEST(EventRecord, DecodesTheExampleInBothLetterCases) {
    // The field is a fixed run of two-digit hex values: year from 1900, month, day, hour, minute,
    // second, event code, parameter. 0x68 is 104, which makes 2004, and 0x2D is second 45.
    for (std::string field : {"68050C0E1E2D0702", "68050c0e1e2d0702"}) {
        CEventStreamFramer f(false);
        auto recs = FeedAll(f, "KAVEVENTS:3:" + field);
        ASSERT_EQ(recs.size(), 1u) << field;
        EXPECT_EQ(recs[0].nIndex, 3);
        // The field is handed on in the letter case it arrived in; only decoding treats both
        // alike.
        EXPECT_EQ(recs[0].strField, field);

        DecodedEvent d = DecodeEvent(recs[0].strField);
        EXPECT_EQ(d.values.nYear, 2004);
        EXPECT_EQ(d.values.nMonth, 5);
        EXPECT_EQ(d.values.nDay, 12);
        EXPECT_EQ(d.values.nHour, 14);
        EXPECT_EQ(d.values.nMinute, 30);
        EXPECT_EQ(d.values.nSecond, 45);
        EXPECT_EQ(d.values.nEventCode, 7);
        EXPECT_EQ(d.values.nParameter, 2);
        // The parameter counts channels from zero and the record from one, so 2 becomes channel 3.
        EXPECT_EQ(d.rec.nChannel, 3);
        EXPECT_EQ(d.rec.strTime, "20040512143045");
        EXPECT_EQ(d.strText, "Motion - Ch 3");
    }
}

TEST(EventRecord, YearGroupZeroIsNineteenHundred) {
    EXPECT_EQ(DecodeEventField("00010100000001FF").nYear, 1900);
    // Parameter 0xFF passes as well: this check does not limit the parameter, and the router turns
    // down channels a unit does not have.
    EXPECT_TRUE(IsEventFieldValid("00010100000001FF"));
}

TEST(EventRecord, DateTextsFollowTheDateType) {
    EventFieldValues v = DecodeEventField("68050C0E1E2D0702");
    // Type 2 puts the day first and type 1 the month first. Type 0, and also the unknown type 7,
    // give the year first.
    EXPECT_EQ(FormatEventDate(v, 2), "12/05/2004-14:30:45");
    EXPECT_EQ(FormatEventDate(v, 1), "05/12/2004-14:30:45");
    EXPECT_EQ(FormatEventDate(v, 0), "2004/05/12-14:30:45");
    EXPECT_EQ(FormatEventDate(v, 7), "2004/05/12-14:30:45");
    EXPECT_EQ(FormatEventYearFirst(v), "2004/05/12-14:30:45");
    EXPECT_EQ(RegroupEventRecTime("20040512143045"), "2004/05/12-14:30:45");
    // Empty input yields the bare separators instead of failing.
    EXPECT_EQ(RegroupEventRecTime(""), "//-::");
}

TEST(EventRecord, FormatEventTextTable) {
    // Channel events print the number as it is. Menu events print it less one, in two digits: 4
    // gives "03" and 90 gives "89". From 91 on the texts say "CL" instead of a number.
    struct Case {
        int code, number;
        const char* text;
    } cases[] = {
        {1, 1, "Power on"},
        {3, 1, "Admin.PW changed"},
        {7, 3, "Motion - Ch 3"},
        {8, 16, "Alarm on - Ch 16"},
        {11, 1, "Signal Loss - Ch 1"},
        {14, 2, "Signal on - Ch 2"},
        {9, 6, "05 Menu modified"},
        {23, 1, "1394 hdd disconnected"},
        {100, 4, "03 Menu modified - camera"},
        {100, 96, "CL menu modified - camera"},
        {100, 90, "89 Menu modified - camera"},
        {100, 91, "CL menu modified - camera"},
        {105, 1, "00 Menu modified - administration"},
        {103, 200, "CL menu modified - display"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatEventText(c.code, c.number), c.text) << c.code << "/" << c.number;
    // Gaps between the known codes, both ends of a byte and a negative value all give the same
    // fallback text.
    for (int code : {4, 15, 18, 20, 24, 50, 99, 106, 0, 255, -1})
        EXPECT_EQ(FormatEventText(code, 1), "undefined event") << code;
}

TEST(EventRecord, LanguageTextsReplaceTheEnglishOnes) {
    // Answers for a single id and returns an empty text for the rest, which makes the formatter
    // fall back to English.
    SetEventStringLookup([](int id) { return id == 41610 ? std::string("Bewegung - K") : std::string(); });
    EXPECT_EQ(FormatEventText(7, 2), "Bewegung - K 2");
    EXPECT_EQ(FormatEventText(1, 1), "Power on");  // no text in the language: English
    // The lookup is shared by the whole program, so it has to be cleared or later tests would see
    // the foreign text.
    SetEventStringLookup({});
    EXPECT_EQ(FormatEventText(7, 2), "Motion - Ch 2");
}

TEST(EventStream, RecordsSplitAndJoinedAcrossWrites) {
    std::string a = "KAVEVENTS:1:68050C0E1E2D0702";
    std::string b = "ZEMEVENTS:2:68050C0E1E2D0803";
    std::string both = a + b + a;
    // Every split point, byte by byte, and everything in one write.
    for (size_t cut = 0; cut <= both.size(); ++cut) {
        // True lets the framer accept the ZEMEVENTS keyword too; with false that record would be
        // dropped.
        CEventStreamFramer f(true);
        // Each record is 28 bytes, so the 84 bytes give 85 cuts, including an empty first and an
        // empty second write. A cut may fall inside a keyword, an index or a field.
        auto first = FeedAll(f, both.substr(0, cut));
        auto rest = FeedAll(f, both.substr(cut));
        first.insert(first.end(), rest.begin(), rest.end());
        ASSERT_EQ(first.size(), 3u) << cut;
        EXPECT_EQ(first[1].nIndex, 2);
        EXPECT_TRUE(first[1].bZem);
        EXPECT_EQ(first[2].strField, "68050C0E1E2D0702");
        // Nothing may remain once the third record is out, or the next write would start out of
        // step.
        EXPECT_EQ(f.Buffered(), 0u);
    }
    CEventStreamFramer f(true);
    size_t n = 0;
    // The hardest case: each byte comes in its own write, and a record may appear only with its
    // last one.
    for (char c : both) n += FeedAll(f, std::string(1, c)).size();
    EXPECT_EQ(n, 3u);
}

TEST(EventStream, MultiDigitIndexesKeepTheStreamAligned) {
    CEventStreamFramer f(false);
    // The index has no fixed width, so the records are 29, 28 and 36 bytes long. A framer that
    // assumed one digit would start the next record at the wrong byte. Nine digits is the longest
    // index accepted; ten are dropped in the test below.
    std::string s = "KAVEVENTS:12:68050C0E1E2D0702KAVEVENTS:4:68050C0E1E2D0801KAVEVENTS:123456789:68050C0E1E2D0700";
    auto recs = FeedAll(f, s);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].nIndex, 12);
    EXPECT_EQ(recs[0].strField, "68050C0E1E2D0702");
    EXPECT_EQ(recs[1].nIndex, 4);
    EXPECT_EQ(recs[2].nIndex, 123456789);
    EXPECT_EQ(recs[2].strField, "68050C0E1E2D0700");
}

TEST(EventStream, BadRecordsAreDroppedAndTheNextIsRead) {
    const std::string good = "KAVEVENTS:3:68050C0E1E2D0702";
    struct Case {
        const char* name;
        // A std::string with an explicit length, because two of the cases contain a zero byte that
        // would end a plain C string. In one of them the literal is split, since "\0" followed by
        // 6 would be read as a single octal escape.
        std::string bad;
        // The reason expected for the first drop. The values out of range are in hex: 0D is month
        // 13, 19 is hour 25, 3C is minute 60.
        EventFrame kind;
    } cases[] = {
        {"no keyword", "XXXXXXXXXX:3:68050C0E1E2D0702", EventFrame::NoKeyword},
        {"no colon", "KAVEVENTS:3X68050C0E1E2D0702", EventFrame::NoColon},
        {"no digits", "KAVEVENTS::68050C0E1E2D07023", EventFrame::NoColon},
        {"ten digits", "KAVEVENTS:1234567890:68050C0E1E2D0702", EventFrame::NoColon},
        {"zero byte in field", std::string("KAVEVENTS:3:68050C0E\0E2D0702", 28), EventFrame::BadRecord},
        {"zero byte for colon", std::string("KAVEVENTS:3\0" "68050C0E1E2D0702", 28), EventFrame::BadRecord},
        {"month 13", "KAVEVENTS:3:680D0C0E1E2D0702", EventFrame::BadRecord},
        {"hour 25", "KAVEVENTS:3:68050C191E2D0702", EventFrame::BadRecord},
        {"day 0", "KAVEVENTS:3:6805000E1E2D0702", EventFrame::BadRecord},
        {"minute 60", "KAVEVENTS:3:68050C0E3C2D0702", EventFrame::BadRecord},
        {"not hex", "KAVEVENTS:3:68050C0E1E2D07G2", EventFrame::BadRecord},
        {"zem on watch port", "ZEMEVENTS:3:68050C0E1E2D0702", EventFrame::NoKeyword},
    };
    for (const auto& c : cases) {
        CEventStreamFramer f(false);
        std::vector<EventFrame> drops;
        // The good record follows the bad one without a gap, so the framer has to find its start
        // by itself.
        auto recs = FeedAll(f, c.bad + good, &drops);
        // Exactly one record: the bad one must not get through, nor take the good one with it.
        ASSERT_EQ(recs.size(), 1u) << c.name;
        EXPECT_EQ(recs[0].strField, "68050C0E1E2D0702") << c.name;
        ASSERT_FALSE(drops.empty()) << c.name;
        // Only the first drop is compared, so finding the way back to the next keyword may take
        // further ones.
        EXPECT_EQ(drops[0], c.kind) << c.name;
        EXPECT_EQ(f.Buffered(), 0u) << c.name;
    }
}

TEST(EventStream, ResetDropsAPartialRecord) {
    CEventStreamFramer f(false);
    EXPECT_TRUE(FeedAll(f, "KAVEVENTS:3:68050C").empty());
    // The first 18 bytes are kept, waiting for the rest of the field.
    EXPECT_GT(f.Buffered(), 0u);
    // Without the reset, the next connection's keyword would be taken for the missing part of this
    // field.
    f.Reset();
    auto recs = FeedAll(f, "KAVEVENTS:5:68050C0E1E2D0702");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].nIndex, 5);
}

TEST(EventStream, GarbageNeverGrowsTheBuffer) {
    CEventStreamFramer f(true);
    // K is the first letter of a keyword, so each byte of this junk could be the start of a
    // record.
    std::string junk(10000, 'K');
    FeedAll(f, junk);
    EXPECT_LE(f.Buffered(), kEventMaxRecordSize);
    // Eight digits are still a legal index, so the framer must wait for more here and stay within
    // its limit while waiting.
    FeedAll(f, "KAVEVENTS:99999999");
    EXPECT_LE(f.Buffered(), kEventMaxRecordSize);
}
