#pragma once
// The command codes of the setup CGI and what the client sends with each.
#include <cstdint>
#include <span>
#include <string_view>

enum SetupCommandCode : uint8_t {
    SETUP_PRE_RECORD = 0x12,
    SETUP_POST_RECORD = 0x13,
    SETUP_MOTION_PARAM = 0x16,
    SETUP_MOTION_AREA = 0x17,
    SETUP_UPDATE_ALL = 0x1F,
    SETUP_ALARM_OUT = 0x20,
    SETUP_ALARM_OUT_SOURCE = 0x21,
    SETUP_AUDIO = 0x30,
    LOG_SEARCH = 0x40,
    LOG_FIRST_PAGE = 0x41,
    LOG_NEXT_PAGE = 0x42,
    LOG_PREV_PAGE = 0x43,
    LOG_SUMMARY = 0x44,
    LOG_BLOCK = 0x45,
    SETUP_COVERT = 0x51,
    SETUP_CAMERA_TITLE = 0x60,
    SETUP_CAMERA_ADJUST = 0x62,
    SETUP_USER_SCREEN = 0x64,
    SETUP_SEQUENCE = 0x66,
    SETUP_SPOT_MONITOR = 0x68,
    SETUP_TRANSPARENCY = 0x6A,
    SETUP_HDD = 0x6C,
    SETUP_MAIL = 0x6E,
    SETUP_MAIL_USER_SELECT = 0x6F,
    SETUP_SYSTEM_INFO = 0x70,
    SETUP_TELEMETRY = 0x72,
    SETUP_ALARM_NAME_1_8 = 0x74,
    SETUP_ALARM_NAME_9_16 = 0x75,
    SETUP_MAIL_USER = 0x78,
    SETUP_BUZZER = 0x7A,
    SETUP_DUMMY = 0x80,
    SETUP_DATE_TIME = 0x90,
    SETUP_TIME_SERVER = 0x91,
    SETUP_DAYLIGHT_SAVING = 0x92,
    SETUP_BACKUP = 0x93,
    SETUP_BACKUP_STATUS = 0x94,
    SETUP_UPDATE_START = 0x96,
    SETUP_UPDATE_COMPLETE = 0x98,
    SETUP_BACKUP_SIZE = 0xD0,
};

// Set lengths that are not a fixed number.
constexpr int kSetNotUsed = -1;       // the code is never written
constexpr int kSetLengthVaries = -2;  // the length depends on the unit or the data

struct SetupCodeInfo {
    uint8_t code;
    std::string_view name;
    std::string_view getData;  // data text of a Get; empty when the code is never read
    int setLength;             // length byte of a Set frame, or one of the values above
};

// Every code the client sends, in code order.
std::span<const SetupCodeInfo> SetupCodeTable();

// The entry of a code, or nullptr for a code the client never sends.
const SetupCodeInfo* FindSetupCode(uint8_t code);

// Data text of the Get of a code: the bare command as two digits, or for the
// codes 0x44, 0x45 and 0x6F the complete zero-length frame. Empty when the
// code is never read.
std::string_view SetupGetData(uint8_t code);

// The date/time and backup job frames go out in upper-case digits, all others
// in lower case.
bool SetupFrameUsesUpperCase(uint8_t code);
