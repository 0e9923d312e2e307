/*
 * Keeps one row per setup code with its name, the text that reads it and the length of its Set
 * frame, and answers lookups from that table. The table is constant and lives as long as the
 * program, so the span, pointers and views handed out stay valid.
 */
#include "setup/SetupCommandCode.h"

#include <algorithm>
#include <array>

namespace {
// The size must match the number of rows: one too many doesn't compile, and one too few leaves a
// zeroed row that a lookup of code 0 would find. The lengths follow from the data, such as 33 for
// a motion area (a channel byte and 16 rows of two bytes).
constexpr std::array<SetupCodeInfo, 39> kTable{{
    {SETUP_PRE_RECORD, "SETUP_PRE_RECORD", "12", 1},
    {SETUP_POST_RECORD, "SETUP_POST_RECORD", "13", 1},
    {SETUP_MOTION_PARAM, "SETUP_MOTION_PARAM", "16", 2},
    {SETUP_MOTION_AREA, "SETUP_MOTION_AREA", "17", 33},
    {SETUP_UPDATE_ALL, "SETUP_UPDATE_ALL", "", 0},
    {SETUP_ALARM_OUT, "SETUP_ALARM_OUT", "20", 2},
    {SETUP_ALARM_OUT_SOURCE, "SETUP_ALARM_OUT_SOURCE", "21", 5},
    {SETUP_AUDIO, "SETUP_AUDIO", "30", 2},
    {LOG_SEARCH, "LOG_SEARCH", "", 5},
    {LOG_FIRST_PAGE, "LOG_FIRST_PAGE", "41", kSetNotUsed},
    {LOG_NEXT_PAGE, "LOG_NEXT_PAGE", "42", kSetNotUsed},
    {LOG_PREV_PAGE, "LOG_PREV_PAGE", "43", kSetNotUsed},
    {LOG_SUMMARY, "LOG_SUMMARY", "440044", kSetNotUsed},
    {LOG_BLOCK, "LOG_BLOCK", "450045", 6},
    {SETUP_COVERT, "SETUP_COVERT", "51", 4},
    {SETUP_CAMERA_TITLE, "SETUP_CAMERA_TITLE", "60", 0xFF},
    {SETUP_CAMERA_ADJUST, "SETUP_CAMERA_ADJUST", "62", kSetLengthVaries},  // 64 or 36
    {SETUP_USER_SCREEN, "SETUP_USER_SCREEN", "64", kSetLengthVaries},      // 59 or 36
    {SETUP_SEQUENCE, "SETUP_SEQUENCE", "66", 4},
    {SETUP_SPOT_MONITOR, "SETUP_SPOT_MONITOR", "68", 5},
    {SETUP_TRANSPARENCY, "SETUP_TRANSPARENCY", "6A", 2},
    {SETUP_HDD, "SETUP_HDD", "6C", 3},
    {SETUP_MAIL, "SETUP_MAIL", "6E", 0x2C},
    {SETUP_MAIL_USER_SELECT, "SETUP_MAIL_USER_SELECT", "6F006F", 1},
    {SETUP_SYSTEM_INFO, "SETUP_SYSTEM_INFO", "70", kSetNotUsed},
    {SETUP_TELEMETRY, "SETUP_TELEMETRY", "72", 2},
    {SETUP_ALARM_NAME_1_8, "SETUP_ALARM_NAME_1_8", "74", 0x80},
    {SETUP_ALARM_NAME_9_16, "SETUP_ALARM_NAME_9_16", "75", 0x80},
    {SETUP_MAIL_USER, "SETUP_MAIL_USER", "", kSetLengthVaries},  // address length + 10
    {SETUP_BUZZER, "SETUP_BUZZER", "7A", 2},
    {SETUP_DUMMY, "SETUP_DUMMY", "", 0},
    {SETUP_DATE_TIME, "SETUP_DATE_TIME", "90", 7},
    {SETUP_TIME_SERVER, "SETUP_TIME_SERVER", "91", 0x21},
    {SETUP_DAYLIGHT_SAVING, "SETUP_DAYLIGHT_SAVING", "92", 0x0B},
    {SETUP_BACKUP, "SETUP_BACKUP", "93", 0x0D},
    {SETUP_BACKUP_STATUS, "SETUP_BACKUP_STATUS", "94", kSetNotUsed},
    {SETUP_UPDATE_START, "SETUP_UPDATE_START", "", 0},
    {SETUP_UPDATE_COMPLETE, "SETUP_UPDATE_COMPLETE", "", 0},
    {SETUP_BACKUP_SIZE, "SETUP_BACKUP_SIZE", "D0", kSetNotUsed},
}};
}  // namespace

std::span<const SetupCodeInfo> SetupCodeTable() { return kTable; }

const SetupCodeInfo* FindSetupCode(uint8_t code) {
    auto it = std::find_if(kTable.begin(), kTable.end(), [code](const SetupCodeInfo& e) { return e.code == code; });
    return it == kTable.end() ? nullptr : &*it;
}

// An unknown code and a code that is never read both give an empty view; FindSetupCode tells them
// apart.
std::string_view SetupGetData(uint8_t code) {
    const SetupCodeInfo* info = FindSetupCode(code);
    return info ? info->getData : std::string_view{};
}

// Tests a range, 0x90 to 0x93, so a new code with a value between these would go out in upper case
// too. The backup status, 0x94, is already outside it.
bool SetupFrameUsesUpperCase(uint8_t code) { return code >= SETUP_DATE_TIME && code <= SETUP_BACKUP; }
