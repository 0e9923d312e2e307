/*
 * Checks how setup command frames become hex text and how reply text is read back. A frame is a
 * command byte, a length byte, the data and a checksum, which is the sum of all bytes before it
 * modulo 256: 0x72 + 2 + 1 + 3 gives 0x78. The tests build frames with Make or by hand, look up
 * the Get text of a code, and then read bytes from replies that may be short or damaged.
 */
#include <gtest/gtest.h>

#include "dvr/HexText.h"
#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"

TEST(SetupFrame, BuildsTheFramesOfTheCodeTable) {
    struct Case {
        SetupCommandFrame frame;
        const char* text;
    } cases[] = {
        {SetupCommandFrame::Make(SETUP_DUMMY), "800080"},
        {SetupCommandFrame::Make(SETUP_UPDATE_START), "960096"},
        {SetupCommandFrame::Make(SETUP_UPDATE_COMPLETE), "980098"},
        {SetupCommandFrame::Make(SETUP_UPDATE_ALL), "1f001f"},
        {SetupCommandFrame::Make(SETUP_TELEMETRY, {0x01, 0x03}), "7202010378"},
        // Checksum wraps to 8 bits.
        {SetupCommandFrame::Make(SETUP_HDD, {0xFF, 0xFF, 0x10}), "6c03ffff107d"},
        // The date/time and backup job frames are upper case, 0x94 is not.
        {SetupCommandFrame::Make(SETUP_DATE_TIME, {0x7A, 0x0C, 0x1F, 0x17, 0x3B, 0x3B, 0x00}), "90077A0C1F173B3B00C9"},
        {SetupCommandFrame::Make(SETUP_TIME_SERVER, {0xAB}), "9101AB3D"},
        {SetupCommandFrame::Make(SETUP_DAYLIGHT_SAVING, {0x0E}), "92010EA1"},
        {SetupCommandFrame::Make(SETUP_BACKUP, {0xFE}), "9301FE92"},
        {SetupCommandFrame::Make(SETUP_BACKUP_STATUS, {0xFE}), "9401fe93"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frame.ToText(), c.text);
}

// The length byte is sent as it is set and not worked out from the data: two bytes follow a length
// of 0xFF, and the checksum counts the 0xFF.
TEST(SetupFrame, CameraTitleCarriesFfInItsLengthByte) {
    SetupCommandFrame f;
    f.command = SETUP_CAMERA_TITLE;
    f.length = 0xFF;
    f.data = {'A', 'B'};
    // 0x60 + 0xFF + 0x41 + 0x42 = 0x1E2
    EXPECT_EQ(f.ToText(), "60ff4142e2");
    ASSERT_NE(FindSetupCode(SETUP_CAMERA_TITLE), nullptr);
    EXPECT_EQ(FindSetupCode(SETUP_CAMERA_TITLE)->setLength, 0xFF);
}

// A Get is either the bare code or a whole frame without data, both in upper case. A code that has
// no Get gives an empty string, and a code outside the table gives a null entry.
TEST(SetupFrame, GetForms) {
    EXPECT_EQ(SetupGetData(SETUP_TELEMETRY), "72");
    EXPECT_EQ(SetupGetData(SETUP_HDD), "6C");
    EXPECT_EQ(SetupGetData(LOG_FIRST_PAGE), "41");
    EXPECT_EQ(SetupGetData(SETUP_BACKUP_SIZE), "D0");
    EXPECT_EQ(SetupGetData(LOG_SUMMARY), "440044");
    EXPECT_EQ(SetupGetData(LOG_BLOCK), "450045");
    EXPECT_EQ(SetupGetData(SETUP_MAIL_USER_SELECT), "6F006F");
    EXPECT_EQ(SetupGetData(SETUP_DUMMY), "");
    // Every full-frame Get form is a valid zero-length frame.
    for (uint8_t code : {LOG_SUMMARY, LOG_BLOCK, SETUP_MAIL_USER_SELECT})
        EXPECT_EQ(SetupGetData(code), SetupCommandFrame::Make(code).ToText(true));
    EXPECT_EQ(FindSetupCode(0x99), nullptr);
}

TEST(SetupFrame, HexToInt) {
    EXPECT_EQ(HexToInt("7a"), 122u);
    EXPECT_EQ(HexToInt("7A"), 122u);
    EXPECT_EQ(HexToInt(""), 0u);
    EXPECT_EQ(HexToInt("0102"), 258u);
    EXPECT_EQ(HexToInt("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(HexToInt("123456789"), 0x23456789u);  // higher digits shift out
}

TEST(SetupFrame, ReadsRepliesByPositionWithZeroPastTheEnd) {
    const std::string reply = "7207323131343032";  // 70 07 '2' '1' '1' '4' '0' '2', no checksum
    EXPECT_EQ(SetupReplyByte(reply, 0), 0x72);
    // Data index 0 is the third byte of the reply, after command and length. Index 5 is the last
    // one present and index 6 already reads as zero.
    EXPECT_EQ(SetupReplyData(reply, 0), 0x32);
    EXPECT_EQ(SetupReplyData(reply, 5), 0x32);
    EXPECT_EQ(SetupReplyData(reply, 6), 0);
    EXPECT_EQ(SetupReplyData(reply, 1000000), 0);
    // Two digits per byte make the text offset twice the index, which for this value wraps round
    // to 0. Without a check before the doubling, the first byte 0x72 would come back.
    EXPECT_EQ(SetupReplyByte(reply, SIZE_MAX / 2 + 1), 0);
    EXPECT_EQ(SetupReplyByte("7", 0), 7);  // a lone digit is what is there
    EXPECT_EQ(SetupReplyByte("", 0), 0);

    SetupCommandFrame f = SetupCommandFrame::FromReply("7202010378");
    EXPECT_EQ(f.command, 0x72);
    EXPECT_EQ(f.length, 2);
    EXPECT_EQ(f.data, (std::vector<uint8_t>{1, 3}));
    EXPECT_TRUE(SetupReplyChecksumMatches("7202010378"));
    EXPECT_TRUE(SetupReplyChecksumMatches("7202010378"));
    EXPECT_FALSE(SetupReplyChecksumMatches("7202010379"));
    EXPECT_FALSE(SetupReplyChecksumMatches("72020103"));  // odd digits would shift every byte
    EXPECT_FALSE(SetupReplyChecksumMatches("72020"));
}
