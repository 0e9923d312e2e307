/*
 * Keeps the program's text ids in a single macro table and expands that table twice, first into
 * one named compile-time constant per row and then into an array of the same numbers. A name and
 * its number are therefore written in one place, and the constants and the array cannot drift
 * apart. The order matters: each helper macro has to exist before the table is expanded with it
 * and is dropped right afterwards, while the table macro itself stays defined for whoever includes
 * the header. Only numbers live here, no texts, and a separate base value serves dialog controls
 * that have no id.
 */
#pragma once
// Ids of the string table, shared by the logic and the windows. The numbers
// are the language files' keys and never change; ids from 61000 up are texts
// without a number of their own in the program's tables. Every id listed here
// must be in res/English.txt and in each shipped language file (a test checks).
#include <cstdint>

// Each row calls whatever macro is passed as X, so the row supplies no separator and the helper
// must bring its own. Every row but the last ends in a backslash with nothing after it. Notes must
// be block comments, because lines are joined before comments are removed and a // would swallow
// the rows below. Rows may stand in any order, but some numbers are reached by arithmetic and must
// stay consecutive: setup tabs run from 41648, so sheet index 9 gives 41657, and backup status 13
// gives 41578 + 13 = 41591, which is IDS_SETUP_ERROR, listed further up among the general
// messages.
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
    /* Remote download and watermark proof */                                                              \
    X(IDS_RD_ALL, 41538)                                                                                   \
    X(IDS_RD_CANNOT_PROCESS, 41559)                                                                        \
    X(IDS_RD_SELECT_DESTINATION, 41560)                                                                    \
    X(IDS_RD_SELECT_CHANNELS, 41561)                                                                       \
    X(IDS_RD_CANNOT_CONNECT, 41565)                                                                        \
    X(IDS_RD_NONE, 41566)                                                                                  \
    X(IDS_RD_READY, 41567)                                                                                 \
    X(IDS_RD_PROCESSING, 41568)                                                                            \
    X(IDS_RD_DISK_LOW, 41569)                                                                              \
    X(IDS_RD_DONE, 41570)                                                                                  \
    X(IDS_RD_NETWORK_FAILED, 41571)                                                                        \
    X(IDS_RD_NO_DATA, 41572)                                                                               \
    X(IDS_RD_CHECK_DVR, 41573)                                                                             \
    X(IDS_WM_NOT_WATERMARKED, 61220)                                                                       \
    X(IDS_WM_CORRUPTED, 61221)                                                                             \
    X(IDS_WM_ONLY_DOWNLOADED, 61222)                                                                       \
    X(IDS_WM_MODIFIED_DUAL, 61223) /* "%s": time, "%d": channel, "%d": partner */                          \
    X(IDS_WM_MODIFIED, 61224) /* "%s": time, "%d": channel */                                              \
    X(IDS_WM_CANNOT_DISPLAY, 61225)                                                                        \
    X(IDS_WM_PROVED, 61226)                                                                                \
    X(IDS_WM_NOT_PROVED, 61227) /* "%d": fields */                                                         \
    X(IDS_WM_STOPPED, 61228)                                                                               \
    /* Motion search and AVI export */                                                                     \
    X(IDS_FILE_NOT_FOUND, 41448)                                                                           \
    X(IDS_FILE_CORRUPTED, 41457)                                                                           \
    X(IDS_DEFINE_SEARCH_AREA, 41459)                                                                       \
    X(IDS_TOO_MANY_AREAS, 41460)                                                                           \
    X(IDS_NO_MOTION_IMAGE, 41576)                                                                          \
    X(IDS_NO_COMPRESS_WARNING, 41601)                                                                      \
    X(IDS_CODEC_REFUSED, 41603)                                                                            \
    X(IDS_CHANNEL_NO_IMAGE, 41604)                                                                         \
    X(IDS_CONVERTING_FILE, 41640)                                                                          \
    X(IDS_CHANNEL, 41646) /* "Channel", before a channel number */                                         \
    X(IDS_SEARCH_SEARCHING, 61300)                                                                         \
    X(IDS_SEARCH_STOPPED, 61301)                                                                           \
    X(IDS_SEARCH_RESULTS, 61302)                                                                           \
    X(IDS_CODEC_UNCOMPRESSED, 61303)                                                                       \
    X(IDS_CODEC_MOTION_JPEG, 61304)                                                                        \
    X(IDS_TIP_START_SEARCH, 61305)                                                                         \
    X(IDS_TIP_STOP_SEARCH, 61306)                                                                          \
    X(IDS_TIP_ERASE_AREA, 61307)                                                                           \
    X(IDS_TIP_SEARCH_PREV, 61308)                                                                          \
    X(IDS_TIP_SEARCH_NEXT, 61309)                                                                          \
    X(IDS_SENSITIVITY_LEAST, 61310) /* the sensitivity box, 5 items in order */                            \
    X(IDS_SENSITIVITY_LOW, 61311)                                                                          \
    X(IDS_SENSITIVITY_NORMAL, 61312)                                                                       \
    X(IDS_SENSITIVITY_HIGH, 61313)                                                                         \
    X(IDS_SENSITIVITY_MOST, 61314)                                                                         \
    /* Raw DVR disks */                                                                                    \
    X(IDS_BACKUP_HDD_CONVERT, 41638)                                                                       \
    X(IDS_FILE_NOT_FOUND_RELOAD, 41658)                                                                    \
    X(IDS_FILE_EXISTS_REPLACE, 41462)                                                                      \
    X(IDS_VIEW_ANALYSIS, 41574)                                                                            \
    X(IDS_DISK_CAPTION, 61320) /* "%d": logs, "%d": megabytes, "%s": usage */                              \
    X(IDS_DISK_USAGE_BELOW_ONE, 61321)                                                                     \
    /* Setup pages */                                                                                      \
    X(IDS_MAIL_DUPLICATE, 41486)                                                                           \
    X(IDS_MAIL_DELETE_ASK, 41487)                                                                          \
    X(IDS_ALARM_OFF_TOO_LONG, 41492)                                                                       \
    X(IDS_LIST_USE, 41528)                                                                                 \
    X(IDS_LIST_NAME, 41529)                                                                                \
    X(IDS_LIST_MAIL_ADDRESS, 41530)                                                                        \
    X(IDS_LIST_NUMBER, 41531)                                                                              \
    X(IDS_LIST_TYPE, 41532)                                                                                \
    X(IDS_LIST_CAPACITY, 41533)                                                                            \
    X(IDS_LIST_FREE, 41534)                                                                                \
    X(IDS_DST_PERIOD_REFUSED, 41577)                                                                       \
    X(IDS_BACKUP_PROCESSING, 41578) /* backup status 0; status n (0..16) is 41578 + n */                   \
    X(IDS_BACKUP_OUT_OF_RANGE, 41579)                                                                      \
    X(IDS_BACKUP_DISK_NOT_FOUND, 41580)                                                                    \
    X(IDS_BACKUP_DISK_FULL, 41581)                                                                         \
    X(IDS_BACKUP_CANCELED, 41582)                                                                          \
    X(IDS_BACKUP_BAD_DISK, 41583)                                                                          \
    X(IDS_BACKUP_NO_CHANNEL, 41584)                                                                        \
    X(IDS_BACKUP_CHANNEL_NOT_FOUND, 41585)                                                                 \
    X(IDS_BACKUP_NO_CD, 41586)                                                                             \
    X(IDS_BACKUP_NO_MEDIUM, 41587)                                                                         \
    X(IDS_BACKUP_NOT_REWRITABLE, 41588)                                                                    \
    X(IDS_BACKUP_NO_USB, 41589)                                                                            \
    X(IDS_BACKUP_USB_UNFORMATTED, 41590)                                                                   \
    X(IDS_BACKUP_NO_SPACE, 41592) /* status 13 is IDS_SETUP_ERROR */                                       \
    X(IDS_BACKUP_NO_MARK, 41593)                                                                           \
    X(IDS_BACKUP_FILE_FAILED, 41594)                                                                       \
    X(IDS_BACKUP_UNKNOWN_ERROR, 41595)                                                                     \
    X(IDS_BACKUP_DONE, 41596)                                                                              \
    X(IDS_BACKUP_PREPARING, 41597)                                                                         \
    X(IDS_BACKUP_CD_JOB, 41598)                                                                            \
    X(IDS_BACKUP_PROGRESS_TITLE, 41642)                                                                    \
    X(IDS_HDD_NO_DISK, 61700)                                                                              \
    X(IDS_HDD_MAIN_DISK, 61701)                                                                            \
    X(IDS_HDD_BACKUP_DISK, 61702)                                                                          \
    X(IDS_HDD_NEW_DISK, 61703)                                                                             \
    X(IDS_HDD_EVENT_PART, 61704)                                                                           \
    X(IDS_HDD_IDE, 61705)                                                                                  \
    X(IDS_HDD_IEEE1394, 61706)                                                                             \
    X(IDS_HDD_USB, 61707)                                                                                  \
    X(IDS_HDD_ERROR, 61708)                                                                                \
    X(IDS_HDD_PM, 61709)                                                                                   \
    X(IDS_HDD_PS, 61710)                                                                                   \
    X(IDS_HDD_SM, 61711)                                                                                   \
    X(IDS_HDD_SS, 61712)                                                                                   \
    X(IDS_HDD_GIGABYTES, 61713) /* "%s": the gigabytes */                                                  \
    X(IDS_MAIL_PORT_RANGE, 61714)                                                                          \
    X(IDS_MAIL_LIST_FULL, 61715)                                                                           \
    X(IDS_BACKUP_STATE_UNKNOWN, 61716)                                                                     \
    X(IDS_BACKUP_END_BEFORE_START, 61717)                                                                  \
    /* Event list */                                                                                       \
    X(IDS_EVENT_POWER_ON, 41605)                                                                           \
    X(IDS_EVENT_POWER_OFF, 41606)                                                                          \
    X(IDS_EVENT_ADMIN_PW_CHANGED, 41607)                                                                   \
    X(IDS_EVENT_DISK_FULL, 41608)                                                                          \
    X(IDS_EVENT_DISK_MODE_CHANGE, 41609)                                                                   \
    X(IDS_EVENT_MOTION_CH, 41610)                                                                          \
    X(IDS_EVENT_ALARM_ON_CH, 41611)                                                                        \
    X(IDS_EVENT_MENU_MODIFIED, 41612)                                                                      \
    X(IDS_EVENT_USER_PASSWORD_FAIL, 41613)                                                                 \
    X(IDS_EVENT_SIGNAL_LOSS_CH, 41614)                                                                     \
    X(IDS_EVENT_EXCEPTION_REPAIR, 41615)                                                                   \
    X(IDS_EVENT_FLOPPY_DISK_ACCESS, 41616)                                                                 \
    X(IDS_EVENT_SIGNAL_ON_CH, 41617)                                                                       \
    X(IDS_EVENT_DISK_CHANGED, 41618)                                                                       \
    X(IDS_EVENT_BAD_DISK_SKIPPED, 41619)                                                                   \
    X(IDS_EVENT_HDD_ERROR, 41620)                                                                          \
    X(IDS_EVENT_FAN_FAILED, 41621)                                                                         \
    X(IDS_EVENT_EVENT_PARTITION_FULL, 41622)                                                               \
    X(IDS_EVENT_1394_HDD_DISCONNECTED, 41623)                                                              \
    X(IDS_EVENT_CL_MENU_MODIFIED_CAMERA, 41624)                                                            \
    X(IDS_EVENT_MENU_MODIFIED_CAMERA, 41625)                                                               \
    X(IDS_EVENT_CL_MENU_MODIFIED_RECORD, 41626)                                                            \
    X(IDS_EVENT_MENU_MODIFIED_RECORD, 41627)                                                               \
    X(IDS_EVENT_CL_MENU_MODIFIED_ALARM, 41628)                                                             \
    X(IDS_EVENT_MENU_MODIFIED_ALARM, 41629)                                                                \
    X(IDS_EVENT_CL_MENU_MODIFIED_DISPLAY, 41630)                                                           \
    X(IDS_EVENT_MENU_MODIFIED_DISPLAY, 41631)                                                              \
    X(IDS_EVENT_CL_MENU_MODIFIED_AUDIO, 41632)                                                             \
    X(IDS_EVENT_MENU_MODIFIED_AUDIO, 41633)                                                                \
    X(IDS_EVENT_CL_MENU_MODIFIED_ADMINISTRATION, 41634)                                                    \
    X(IDS_EVENT_MENU_MODIFIED_ADMINISTRATION, 41635)                                                       \
    X(IDS_EVENT_UNDEFINED, 41636)                                                                          \
    /* Unit, Site and account dialogs */                                                                    \
    X(IDS_USER_NAME_TOO_SHORT, 41467)                                                                      \
    X(IDS_USER_NAME_TOO_LONG, 41468)                                                                       \
    X(IDS_PASSWORD_TOO_SHORT, 41469)                                                                       \
    X(IDS_PASSWORD_TOO_LONG, 41470)                                                                        \
    X(IDS_PASSWORDS_DO_NOT_MATCH, 41471)                                                                   \
    X(IDS_WRONG_ADMIN_INFORMATION, 41472)                                                                  \
    X(IDS_USER_NAME_NOT_AVAILABLE, 41473) /* user name */                                                  \
    X(IDS_INVALID_SITE_DESCRIPTION, 41474)                                                                 \
    X(IDS_INVALID_IP_ADDRESS, 41475)                                                                       \
    X(IDS_ADDRESS_ALREADY_ADDED, 41476) /* address */                                                      \
    X(IDS_DELETE_RECORD_QUESTION, 41478)                                                                   \
    X(IDS_WRONG_USER_OR_PASSWORD, 41482)                                                                   \
    X(IDS_SITE_EMPTY_NOT_SAVED, 41496)                                                                     \
    X(IDS_SITE_UNITS_DELETED, 41497)                                                                       \
    X(IDS_UNIT_ALREADY_IN_SITE, 41498) /* address */                                                       \
    X(IDS_SITE_NAME_NEEDED_EXIT, 41499)                                                                    \
    X(IDS_SITE_UNIT_NEEDED_EXIT, 41500)                                                                    \
    X(IDS_ENTER_SITE_NAME_FIRST, 41501)                                                                    \
    X(IDS_COL_USER_NAME, 41513)                                                                            \
    X(IDS_COL_PRINT, 41514)                                                                                \
    X(IDS_COL_PLAY_FILES, 41515)                                                                           \
    X(IDS_COL_HDD, 41516)                                                                                  \
    X(IDS_COL_DOWNLOAD, 41517)                                                                             \
    X(IDS_COL_PTZ, 41518)                                                                                  \
    X(IDS_COL_LOG_VIEW, 41519)                                                                             \
    X(IDS_COL_PERMISSION, 41520)                                                                           \
    X(IDS_SITES_LIMIT, 41562)                                                                              \
    X(IDS_SITE_NAME_EXISTS, 41563)                                                                         \
    X(IDS_SITE_UNITS_LIMIT, 41564)                                                                         \
    X(IDS_TREE_SITES, 41645)                                                                               \
    X(IDS_COL_UNIT, 61450)                                                                                 \
    X(IDS_COL_IP_ADDRESS, 61451)                                                                           \
    X(IDS_COL_PORT, 61452)                                                                                 \
    X(IDS_USERS_LIMIT, 61453) /* limit */                                                                  \
    X(IDS_USER_NOT_ADDED, 61454)                                                                           \
    /* Commands, tray, print and save image */                                                           \
    X(IDS_NO_PRINTER, 41449)                                                                               \
    X(IDS_NO_PRINTER_DC, 41450)                                                                            \
    X(IDS_PRINT_FAILED, 41451)                                                                             \
    X(IDS_NO_BACKUP_LOCATION, 41452)                                                                       \
    X(IDS_TRAY_TIP, 61150)           /* "%s": the program */                                              \
    X(IDS_SAVE_IMAGE_FAILED, 61151)  /* file, reason */                                                   \
    X(IDS_INTEGER_RANGE, 61152)      /* low, high */                                                      \
    X(IDS_JPEG_FILTER, 61153)                                                                              \
    X(IDS_PRINT_DOC_NAME, 61154)                                                                           \
    X(IDS_PRINTER_UNUSABLE, 61155)   /* "%s": the printer */                                               \
    /* Event list and event handling */                                                                  \
    X(IDS_EVENT_UNIT_REMOVED, 41461)                                                                       \
    X(IDS_EVENT_FILE_FAILED, 41463)                                                                        \
    X(IDS_EVENT_COLUMN_UNIT, 41542)                                                                        \
    X(IDS_EVENT_COLUMN_EVENT, 41543)                                                                       \
    X(IDS_EVENT_COLUMN_DATE, 41544)                                                                        \
    X(IDS_EVENT_CH, 41643)                                                                                 \
    X(IDS_EVENT_LIST_FILTER, 61180)                                                                        \
    X(IDS_EVENT_LIST_NAME, 61181)                                                                          \
    /* main window skin, toolbar, pad and progress (win14) */ \
    X(IDS_CANNOT_CHANGE_DISPLAY_MODE, 41551) \
    X(IDS_TIP_IMAGE_DIMENSION, 61400) \
    X(IDS_TIP_CHANNEL_TO_CONVERT, 61401) \
    X(IDS_TIP_OPEN, 61402) \
    X(IDS_TIP_SAVE_IMAGE, 61403) \
    X(IDS_TIP_PRINT_IMAGE, 61404) \
    X(IDS_TIP_SETUP_UNIT, 61405) \
    X(IDS_TIP_SETUP_SITE, 61406) \
    X(IDS_TIP_SENSITIVITY, 61407) \
    X(IDS_TIP_MAX_RESULTS, 61408) \
    X(IDS_TIP_SEARCH_START, 61409) \
    X(IDS_TIP_SEARCH_STOP, 61410) \
    X(IDS_TIP_SEARCH_CLEAR, 61411) \
    X(IDS_TIP_FULL_SCREEN, 61414) \
    X(IDS_TIP_BACKUP_SIZE_LIMIT, 61415) \
    X(IDS_CHANNEL_NUMBER, 61421) \
    X(IDS_PAD_ZOOM, 61422) \
    X(IDS_PAD_FOCUS, 61423) \
    X(IDS_PAD_IRIS, 61424) \
    X(IDS_PAD_SET, 61425) \
    X(IDS_PAD_MOVE, 61426) \
    X(IDS_PAD_TOUR, 61427) \
    X(IDS_SLIDER_POSITION, 61428) \
    X(IDS_SLIDER_SPEED, 61429) \
    X(IDS_BUTTON_NEXT_RECORDING, 61430) \
    X(IDS_BUTTON_PREV_RECORDING, 61431) \
    X(IDS_BUTTON_STOP, 61432) \
    X(IDS_BUTTON_PAUSE, 61433) \
    X(IDS_BUTTON_SPLIT, 61434) \
    X(IDS_PAD_PAN_LEFT, 61435) \
    X(IDS_PAD_PAN_RIGHT, 61436) \
    X(IDS_PAD_TILT_UP, 61437) \
    X(IDS_PAD_TILT_DOWN, 61438) \
    X(IDS_PAD_PRESET_NUMBER, 61439)                                                                        \
    /* Live page */                                                                                        \
    X(IDS_DISCONNECT_ITEM, 41512)                                                                          \
    X(IDS_WATCH_OFF_ITEM, 41541)                                                                           \
    /* alarm setup page: input items and recording times */                                              \
    X(IDS_SETUP_CHANNEL_ITEM, 61740)   /* number */                                                        \
    X(IDS_SETUP_SECOND, 61741)         /* number */                                                        \
    X(IDS_SETUP_SECONDS, 61742)        /* number */                                                        \
    /* Opening, closing and playing local recordings */                                                    \
    X(IDS_DELETED_EMPTY_MEDIA, 41455)                                                                      \
    X(IDS_FILE_IN_USE, 41456)                                                                              \
    X(IDS_CANNOT_DECODE_IMAGE, 41458)                                                                      \
    X(IDS_NO_FILE_PLAY_PERMISSION, 41550)                                                                  \
    X(IDS_OPEN_FILE_FILTER, 61800)                                                                         \
    X(IDS_STATUS_STOPPED, 61801)                                                                           \
    /* Media and Playback pages, Download Location */                                                     \
    X(IDS_TREE_UNITS, 41644)                                                                               \
    X(IDS_NO_BACKUP_LOG_INFO, 41490)                                                                       \
    X(IDS_ASK_STOP_PLAYBACK, 41491)                                                                        \
    X(IDS_DIRECTORY_OPEN_FAILED, 41493)                                                                    \
    X(IDS_FOLDER_EXISTS, 41494)                                                                            \
    X(IDS_CANNOT_CREATE_DIRECTORY, 41495) /* path */                                                       \
    X(IDS_BROWSE_DIRECTORY, 61830)                                                                         \
    X(IDS_PLAYBACK_START_DATE, 61831)                                                                      \
    X(IDS_PLAYBACK_START_TIME, 61832)                                                                      \
    /* Make Video Clip: its file dialogs and the movie name check */ \
    X(IDS_VIDEO_CLIP_SOURCE_FILTER, 61930) \
    X(IDS_AVI_FILE_FILTER, 61931) \
    X(IDS_AVI_REPLACES_RECORDING, 61932) /* "%s": the movie file */                                        \
    /* Remote Download, Watermark Proof */                                                                 \
    X(IDS_WM_FILE_FILTER, 61960)                                                                           \
    /* Analyze Hard Disk Drives, HDD Analysis and the disk jobs' progress */                               \
    X(IDS_NO_HARD_DISKS, 41446)                                                                            \
    X(IDS_SELECT_DRIVES_TO_ANALYZE, 41479)                                                                 \
    X(IDS_DRIVES_ANALYZED_ALREADY, 41480) /* "%s": the disks' numbers */                                   \
    X(IDS_ANALYZING_DRIVES, 41641)                                                                         \
    X(IDS_ANALYZING_LOG, 61870) /* "%s": disk, "%d": log number, "%d": log count */                        \
    X(IDS_PERCENT_TEXT, 61871)  /* "%d": whole percent */                                                  \
    X(IDS_HDD_CHART, 61872)

// Turns a row into a complete declaration: X(IDS_LOG_IN, 41503) becomes constexpr uint32_t
// IDS_LOG_IN = 41503; with the semicolon coming from here, which is why the expansion below needs
// none. A constexpr variable at namespace scope has internal linkage, so many source files can
// include this header without clashing definitions at link time. The constants can be used
// wherever the language wants a constant expression, such as case labels or array sizes.
#define QDVR_DEFINE_STRING_ID(name, value) constexpr uint32_t name = value;
// The constants come into being here, so this must stay ahead of the #undef and of
// IDS_SETUP_FIRST_TAB, which is initialised from one of them. A name listed twice stops the build
// as a redefinition, but a number listed twice compiles silently and leaves two names for one
// text, so look for the number in the table before adding a row. None of the names may already be
// a macro when this is reached: the preprocessor would put that macro's value in place of the name
// and the declaration would no longer parse.
QDVR_STRING_IDS(QDVR_DEFINE_STRING_ID)
#undef QDVR_DEFINE_STRING_ID

// The setup sheet's tab text of a page: IDS_SETUP_FIRST_TAB + its sheet index.
constexpr uint32_t IDS_SETUP_FIRST_TAB = IDS_SETUP_TAB_CAMERA;

// Every id above, for the completeness checks.
#define QDVR_LIST_STRING_ID(name, value) value,
// The helper keeps only the number and adds a comma, and the comma left after the last one is
// allowed in a braced list. The compiler counts the elements, so a new row enlarges the array by
// itself. The numbers come in table order, starting 101, 41453, 41454, and later fall back from
// 61032 to 41538, so a binary search would not work on it. IDS_SETUP_FIRST_TAB is not a row and
// adds no second 41648. Keys built on kStaticTextKey are absent too: order 3 gives 60003, and
// orders up to 999 stay below 61000, clear of the ids listed here.
constexpr uint32_t kAllStringIds[] = {QDVR_STRING_IDS(QDVR_LIST_STRING_ID)};
#undef QDVR_LIST_STRING_ID

// Keys inside a dialog section for texts of controls that have no id of
// their own (labels, group boxes): kStaticTextKey + their order.
constexpr int64_t kStaticTextKey = 60000;
