#pragma once
// Ids of the string table, shared by the logic and the windows. The numbers
// are the language files' keys and never change; ids from 61000 up are texts
// without a number of their own in the program's tables. Every id listed here
// must be in res/English.txt and in each shipped language file (a test checks).
#include <cstdint>

#define QDVR_STRING_IDS(X)                                                                                 \
    X(IDS_ABOUT_MENU_ITEM, 101)                                                                            \
    X(IDS_UNABLE_TO_CONNECT, 41453) /* "%s": the unit */                                                   \
    X(IDS_LOGIN_FAILED, 41454)                                                                             \
    X(IDS_SETUP_READ_FAILED, 41481)                                                                        \
    X(IDS_SETUP_DVR_BUSY, 41483)                                                                           \
    X(IDS_ERROR_WRITING_FILE, 41484) /* "%s": the file */                                                  \
    X(IDS_CLIP_NOT_DOWNLOADED, 41489)                                                                      \
    X(IDS_LOG_OUT, 41502)                                                                                  \
    X(IDS_LOG_IN, 41503)                                                                                   \
    X(IDS_CONFIRM_ID_PW, 41549) /* "%s": the unit */                                                       \
    X(IDS_CANNOT_PLAY_MEDIA, 41557)                                                                        \
    X(IDS_BROKEN_WATERMARK, 41558)                                                                         \
    X(IDS_SETUP_ERROR, 41591)                                                                              \
    X(IDS_LANGUAGE_FILE_MISSING, 41599)                                                                    \
    X(IDS_LANGUAGE_RESTART, 41600)                                                                         \
    X(IDS_SETUP_TITLE, 41602)                                                                              \
    X(IDS_SETUP_TAB_CAMERA, 41648)                                                                         \
    X(IDS_SETUP_TAB_ALARM, 41649)                                                                          \
    X(IDS_SETUP_TAB_COVERT, 41650)                                                                         \
    X(IDS_SETUP_TAB_DISPLAY, 41651)                                                                        \
    X(IDS_SETUP_TAB_HDD, 41652)                                                                            \
    X(IDS_SETUP_TAB_MAIL, 41653)                                                                           \
    X(IDS_SETUP_TAB_SYSTEM_INFO, 41654)                                                                    \
    X(IDS_SETUP_TAB_TELEMETRY, 41655)                                                                      \
    X(IDS_SETUP_TAB_DATE_TIME, 41656)                                                                      \
    X(IDS_SETUP_TAB_BACKUP, 41657)                                                                         \
    X(IDS_NO_ADAPTER_INFO, 61000)                                                                          \
    X(IDS_ADAPTER_QUERY_UNSUPPORTED, 61001)                                                                \
    X(IDS_LANGUAGE_NAME, 61002) /* each language file names its own language */                            \
    X(IDS_BUTTON_OK, 61003)                                                                                \
    X(IDS_BUTTON_CANCEL, 61004)                                                                            \
    X(IDS_BUTTON_YES, 61005)                                                                               \
    X(IDS_BUTTON_NO, 61006)                                                                                \
    X(IDS_NETWORK_FAILED, 61007)                                                                           \
    X(IDS_WATCH_UNKNOWN_ERROR, 61008) /* "%s": site, "%s": unit */                                         \
    X(IDS_WATCH_LISTEN_FAILED, 61009) /* "%s": the reason */                                               \
    X(IDS_ALERT_MOTION, 61010)                                                                             \
    X(IDS_ALERT_ALARM, 61011)                                                                              \
    X(IDS_VIDEO_SCREEN_NAME, 61012)                                                                        \
    X(IDS_SCREEN_CHANNEL, 61013) /* "%d": channel number */                                                \
    X(IDS_SCREEN_VIDEO_LOSS, 61014)                                                                        \
    X(IDS_SCREEN_ALARM, 61015)                                                                             \
    X(IDS_SCREEN_MOTION, 61016)                                                                            \
    X(IDS_SCREEN_RECORDING, 61017)                                                                         \
    X(IDS_SCREEN_NOT_RECORDING, 61018)                                                                     \
    X(IDS_BOOK_ADMIN_NAME_UNUSABLE, 61020)                                                                 \
    X(IDS_BOOK_UNREADABLE, 61021)      /* file, reason */                                                  \
    X(IDS_BOOK_UNLOADABLE, 61022)      /* file, reason */                                                  \
    X(IDS_BOOK_NAME_UNUSABLE, 61023)   /* user name */                                                     \
    X(IDS_BOOK_TOO_MANY_SITES, 61024)  /* limit */                                                         \
    X(IDS_BOOK_TOO_MANY_UNITS, 61025)  /* site, limit */                                                   \
    X(IDS_BOOK_OLD_UNREADABLE, 61026)  /* file, reason */                                                  \
    X(IDS_BOOK_SAVE_FAILED, 61027)     /* file, reason */                                                  \
    X(IDS_BOOK_OTHER_NAME_UNUSABLE, 61028) /* file */                                                      \
    X(IDS_ADMIN_HASH_FAILED, 61029)                                                                        \
    X(IDS_USER_FILE_UNLOADABLE, 61030) /* file, reason */                                                  \
    X(IDS_PASSWORD_HASH_FAILED, 61031)                                                                     \
    X(IDS_ADDRESS_FILE_FILTER, 61032)                                                                      \
    /* alarm setup page: input items and recording times */                                              \
    X(IDS_SETUP_CHANNEL_ITEM, 61740)   /* number */                                                        \
    X(IDS_SETUP_SECOND, 61741)         /* number */                                                        \
    X(IDS_SETUP_SECONDS, 61742)        /* number */

#define QDVR_DEFINE_STRING_ID(name, value) constexpr uint32_t name = value;
QDVR_STRING_IDS(QDVR_DEFINE_STRING_ID)
#undef QDVR_DEFINE_STRING_ID

// The setup sheet's tab text of a page: IDS_SETUP_FIRST_TAB + its sheet index.
constexpr uint32_t IDS_SETUP_FIRST_TAB = IDS_SETUP_TAB_CAMERA;

// Every id above, for the completeness checks.
#define QDVR_LIST_STRING_ID(name, value) value,
constexpr uint32_t kAllStringIds[] = {QDVR_STRING_IDS(QDVR_LIST_STRING_ID)};
#undef QDVR_LIST_STRING_ID

// Keys inside a dialog section for texts of controls that have no id of
// their own (labels, group boxes): kStaticTextKey + their order.
constexpr int64_t kStaticTextKey = 60000;
