#pragma once
// Command ids of the main window's menus, toolbar, buttons and context menus.
// The menu and toolbar share these ids; language files key their menu texts
// by them, so the values never change.
#include <cstdint>

enum CommandId : int {
    // File
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_LOG_IN = 32777,
    ID_WATERMARK_PROOFER = 32831,
    ID_ANALYZE_HDD = 32790,
    ID_PRINT_IMAGE = 32773,
    ID_SAVE_IMAGE = 32795,
    ID_MAKE_VIDEO_CLIP = 32785,
    ID_APP_EXIT = 57665,
    // Setup
    ID_AUTO_REPEAT = 32787,
    ID_WATERMARK = 32830,
    ID_SETUP_PRINTER = 32786,
    ID_SETUP_UNIT = 32806,
    ID_SETUP_SITE = 32784,
    ID_DOWNLOAD_LOCATION = 32771,
    ID_DATE_DISPLAY = 32841,
    ID_POPUP_ON_OFF = 32842,  // removed from the menu at start
    ID_REMOTE_DOWNLOAD = 32846,
    ID_LANGUAGE = 32848,
    ID_WATCH_PORT_CHANGE = 32849,
    // Security
    ID_ADD_USER = 32775,
    ID_CHANGE_PASSWORD = 32776,
    ID_USER_MANAGEMENT = 32803,
    ID_USER_PERMISSION = 32843,
    // Help
    ID_APP_ABOUT = 57664,
    ID_LOGO = 32824,
    ID_VIEW_BACKUP_HDD = 32789,  // removed from the menu at start
    // Tray menu
    ID_TRAY_RESTORE = 32832,
    ID_TRAY_EXIT = 32833,
    // In no built-in menu
    ID_SEARCH_RESULTS = 32800,
    ID_FULL_SCREEN = 32839,
    ID_FULL_SCREEN2 = 32840,
    // Toolbar aliases
    ID_TOOLBAR_OPEN = 32774,
    ID_TOOLBAR_SAVE_IMAGE = 32779,
    ID_TOOLBAR_PRINT = 57607,
    ID_TOOLBAR_SETUP_UNIT = 32810,
    ID_TOOLBAR_SETUP_SITE = 32809,
    // Motion search
    ID_SEARCH_CLEAR_AREAS = 32871,
    ID_SEARCH_START = 32930,
    ID_SEARCH_STOP = 32933,
    ID_SEARCH_PREV_PAGE = 32834,
    ID_SEARCH_NEXT_PAGE = 32835,
    // Event list context menu
    ID_EVENT_PLAYBACK = 32821,
    ID_EVENT_REMOVE = 32823,
    ID_EVENT_REMOVE_ALL = 32822,
    ID_EVENT_SAVE_LIST = 32838,
    // Live page context menu
    ID_LOG_VIEW = 32819,
    ID_TREE_CONFIGURE = 32820,
    // Split buttons
    ID_SPLIT1 = 1072,
    ID_SPLIT4 = 1073,
    ID_SPLIT9 = 1074,
    ID_SPLIT16 = 1075,
    ID_SPLIT36 = 1076,
    ID_SPLIT64 = 1077,
    // Playback buttons
    ID_NEXT_RECORDING = 1071,
    ID_PREV_RECORDING = 1078,
    ID_PAUSE = 7,
    ID_STOP = 4,
    // Live page context menu: connect, view, save, watch, load address book
    ID_LIVE_CONNECT = 32814,
    ID_LIVE_VIEW = 32815,
    ID_LIVE_SAVE = 32816,
    ID_LIVE_WATCH = 32818,
    ID_LOAD_ADDR = 32836,
    // Media page: a disk log's context menu (its Save is ID_LIVE_SAVE's 32816)
    ID_MEDIA_VIEW = 32844,
    // HDD Analysis chart's context menu
    ID_HDD_CHART_PLAY = 32791,
};

// The system menu's About item (masked with 0xFFF0).
constexpr int IDM_ABOUTBOX = 0x0010;
