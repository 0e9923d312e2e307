/*
 * Checks how the text of a unit's reply is taken apart, using fixed strings and no network.
 * HeaderWindow cuts a few characters after a header's name, and LeadingNumber, LiveTitle and
 * PlaybackTitle turn such a window into a value. ParseStreamFrameReply is then given whole header
 * blocks and yields the same kinds of value in one StreamFrameReply. The last two tests cover the
 * tables and splitting of model numbers, and the texts for the user id and base address. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "dvr/DvrCgi.h"
#include "dvr/DvrModel.h"
#include "dvr/ReplyHeaders.h"
#include "dvr/StreamFrameReply.h"

// The window begins after the name and the space that follows it, and its width is a maximum:
// seven characters give 1312330, one gives just 1. A missing name gives no value, while a name
// with nothing behind it gives an empty one.
TEST(ReplyHeaders, WindowsAreFoundByFirstCaseSensitiveNameAndCutAtTheEnd) {
    const std::string text = "HTTP/1.1 200 OK\r\nRetString: ok\r\nVideoMode: 1312330\r\nvideomode: 9\r\nRStatus: 3";
    EXPECT_EQ(HeaderWindow(text, "RetString:", 2).value(), "ok");
    EXPECT_EQ(HeaderWindow(text, "VideoMode:", 7).value(), "1312330");
    EXPECT_EQ(HeaderWindow(text, "VideoMode:", 1).value(), "1");
    EXPECT_EQ(HeaderWindow(text, "RStatus:", 3).value(), "3");  // text ends first
    EXPECT_FALSE(HeaderWindow(text, "RSubInfo:", 3).has_value());
    EXPECT_EQ(HeaderWindow("RStatus:", "RStatus:", 3).value(), "");
    // Anywhere in the text, even inside another line.
    EXPECT_EQ(HeaderWindow("X-Note: RTime: 2024", "RTime:", 4).value(), "2024");
}

// Text without leading digits counts as 0, and a sign is accepted. Leading zeros do not make a
// number octal, so 05376 is 5376. A number too big for 32 bits stops at 2147483647.
TEST(ReplyHeaders, NumbersStopAtTheFirstNonDigit) {
    struct Case {
        const char* window;
        int32_t value;
    } cases[] = {{"131\r\n", 131}, {"0", 0}, {"", 0}, {"x12", 0}, {"-8\r", -8}, {"983946\r", 983946},
                 {"05376", 5376}, {"+7", 7}, {"99999999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.window), c.value) << c.window;
}

// Unlike the other headers, the name matches in either case, the space is optional, and it must
// begin a line. Eleven nines are capped at the largest 32-bit value, but thirty digits leave no
// room for the line's end and give no value.
TEST(ReplyHeaders, ContentLengthIsTheStandardHeaderWithinThirtyBytes) {
    EXPECT_EQ(ContentLengthOf("HTTP/1.1 200 OK\r\nContent-Length: 352\r\n\r\n").value(), 352u);
    EXPECT_EQ(ContentLengthOf("HTTP/1.1 200 OK\r\ncontent-length:7\r\n\r\n").value(), 7u);
    EXPECT_EQ(ContentLengthOf("A\r\nContent-Length: 99999999999\r\n").value(), UINT32_MAX);
    EXPECT_FALSE(ContentLengthOf("HTTP/1.1 200 OK\r\n\r\n").has_value());
    EXPECT_FALSE(ContentLengthOf("Content-Length: abc\r\n").has_value());
    EXPECT_FALSE(ContentLengthOf("Content-Length: " + std::string(30, '1') + "\r\n").has_value());
    EXPECT_FALSE(ContentLengthOf("X-Content-Length: 5\r\n").has_value());
}

TEST(StreamFrameReply, TitlesFromTheirWindows) {
    struct Case {
        const char* text;
        const char* live;
        const char* playback;
    } cases[] = {
        {"CameraTitle: Door\r\nRTime: x", "Door", "Door"},
        {"CameraTitle: ABCDEFGHIJKLMNOPQ\r\n", "", "ABCDEFGHIJKLMNOP"},  // 17 characters: no CR in the window
        {"CameraTitle: ABCDEFGHIJKLMNOP\r\n", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"CameraTitle: \nX\r\n", "", ""},
        {"CameraTitle: ", "", ""},
        {"CameraTitle: \r\n", "", ""},
    };
    for (const auto& c : cases) {
        std::string_view t = c.text;
        // The live window is one wider than the longest title because it must also hold the CR: 16
        // characters and a CR just fill 17. Playback takes up to 16 characters and needs no CR. A
        // line feed ends the title in both.
        EXPECT_EQ(LiveTitle(HeaderWindow(t, "CameraTitle:", 17)), c.live) << c.text;
        EXPECT_EQ(PlaybackTitle(HeaderWindow(t, "CameraTitle:", 16)), c.playback) << c.text;
    }
    EXPECT_EQ(LiveTitle(std::nullopt), "");
}

TEST(StreamFrameReply, ParsesFieldsAndRefusesOversizedOrLengthlessBlocks) {
    const std::string text =
        "HTTP/1.1 200 OK\r\nRetString: ok\r\nRSubInfo: 200\r\nVideoMode: 05376\r\nRStatus: 033\r\n"
        "CameraTitle: Door\r\nRTime: 2024-01-31 23:59:58\r\nContent-Length: 352\r\n\r\n";
    StreamFrameReply r;
    ASSERT_TRUE(ParseStreamFrameReply(text, false, r));
    EXPECT_FALSE(r.bRefused);
    EXPECT_TRUE(r.bRetOk);
    EXPECT_EQ(r.nSubInfo.value(), 200);
    EXPECT_EQ(r.nVideoMode.value(), 5376);
    // Read as decimal, so 033 is 33 and not 27.
    EXPECT_EQ(r.nStatus.value(), 33);
    EXPECT_EQ(r.nContentLength, 352u);
    EXPECT_EQ(r.time.value(), (DvrTime{2024, 1, 31, 23, 59, 58}));
    ASSERT_TRUE(ParseStreamFrameReply(text, true, r));
    EXPECT_EQ(r.nVideoMode.value(), 5);  // playback: two characters, the channel

    // The lengths add up as 17 for the status line, 19 for Content-Length, 3 for the name X, 257
    // for its value and 4 for the line ends: 300, one too many once the terminating zero is added.
    std::string big = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nX: " + std::string(257, 'x') + "\r\n\r\n";
    ASSERT_EQ(big.size(), 300u);
    EXPECT_FALSE(ParseStreamFrameReply(big, false, r));
    big.erase(0, 1);  // 299 characters plus the terminating zero fit
    EXPECT_TRUE(ParseStreamFrameReply(big, false, r));
    // A missing length fails the parse, but a length of 0 does not. The return value tells whether
    // the block could be read, and bRefused tells what the unit answered.
    EXPECT_FALSE(ParseStreamFrameReply("HTTP/1.1 200 OK\r\nRetString: 5\r\n\r\n", false, r));
    ASSERT_TRUE(ParseStreamFrameReply("HTTP/1.1 200 OK\r\nRetString: 5\r\nContent-Length: 0\r\n\r\n", false, r));
    EXPECT_TRUE(r.bRefused);
}

TEST(DvrModel, ModelTableAndAnswer) {
    EXPECT_EQ(ChannelsForModel(900), 9);
    EXPECT_EQ(ChannelsForModel(910), 9);
    EXPECT_EQ(ChannelsForModel(920), 9);
    EXPECT_EQ(ChannelsForModel(1600), 16);
    EXPECT_EQ(ChannelsForModel(906), 16);
    EXPECT_EQ(FrameWidthForModel(900), 680);
    EXPECT_EQ(FrameWidthForModel(1600), 680);
    EXPECT_EQ(FrameWidthForModel(1610), 704);
    EXPECT_EQ(FrameHeightForStandard(0), 236);
    EXPECT_EQ(FrameHeightForStandard(1), 281);
    // The answer packs the family above the low 16 bits and the model within them: 20 * 65536 +
    // 1610 is 1312330, the VideoMode value used in the first test. An answer of -1 stays -1 as a
    // family.
    EXPECT_EQ(ModelFamilyOf(20 * 65536 + 1610), 20);
    EXPECT_EQ(ModelCodeOf(20 * 65536 + 1610), 1610);
    EXPECT_EQ(ModelFamilyOf(15 * 65536 + 906), 15);
    EXPECT_EQ(ModelFamilyOf(-1), -1);
}

// In these cases a dash follows each lowercase letter and nothing else, so capitals, digits and
// bytes outside ASCII stay together.
TEST(DvrCgi, IdTransformAndBaseAddress) {
    EXPECT_EQ(TransformUserId("abc1"), "a-b-c-1");
    EXPECT_EQ(TransformUserId("ADMIN7"), "ADMIN7");
    EXPECT_EQ(TransformUserId(""), "");
    EXPECT_EQ(TransformUserId("aZ\xC3\xA9"), "a-Z\xC3\xA9");
    EXPECT_EQ(MakeBaseAddress("10.0.0.5", 8080), "http://10.0.0.5:8080");
}
