/*
 * Looks up the remote setup's English texts by id and fills in their placeholder. SetupStringWith
 * builds on SetupString, so a new text needs only a new case.
 */
#include "setup/SetupStrings.h"

std::string SetupString(int id) {
    switch (id) {
    case IDS_SETUP_UNABLE_TO_CONNECT: return "Unable to connect to %s. please try again after 1 min.";
    case IDS_SETUP_READ_FAILED: return "Cannot access System Information from DVR.\r\nPlease check your DVR status.";
    case IDS_SETUP_DVR_BUSY: return "Please check your DVR status.\r\nWhen DVR is busy does not update.";
    case IDS_SETUP_LOGIN_REFUSED: return "Cannot connect to %s.\r\nPlease confirm ID & PW on the DVR.";
    case IDS_SETUP_ERROR: return "Error.";
    case IDS_SETUP_TITLE: return "Remote Setup";
    // Tab ids are the base plus the sheet index, so the order here must follow the pages'
    // SheetIndex: sheet 9 is 41657, the backup tab.
    case IDS_SETUP_FIRST_TAB + 0: return "Camera/Audio Setup";
    case IDS_SETUP_FIRST_TAB + 1: return "Alarm Setup";
    case IDS_SETUP_FIRST_TAB + 2: return "Covert Channel";
    case IDS_SETUP_FIRST_TAB + 3: return "Display Setup";
    case IDS_SETUP_FIRST_TAB + 4: return "HDD Management";
    case IDS_SETUP_FIRST_TAB + 5: return "Mail Notification";
    case IDS_SETUP_FIRST_TAB + 6: return "System Information";
    case IDS_SETUP_FIRST_TAB + 7: return "Telemetry Control";
    case IDS_SETUP_FIRST_TAB + 8: return "Date/Time Setup";
    case IDS_SETUP_FIRST_TAB + 9: return "Backup Setup";
    default: return {};
    }
}

std::string SetupStringWith(int id, const std::string& arg) {
    // Only the first "%s" is replaced, and one inside arg stays as typed. A text without a
    // placeholder comes back unchanged, and an unknown id gives empty text whatever arg holds.
    std::string text = SetupString(id);
    // Replaced by hand, never used as a format: the argument comes from the
    // address book or a unit.
    if (size_t p = text.find("%s"); p != std::string::npos) text.replace(p, 2, arg);
    return text;
}
