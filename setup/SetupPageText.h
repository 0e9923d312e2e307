#pragma once
// What the setup pages hand their windows to show: a string id, with a value
// that the window puts in place of the text's one "%s" (by hand, never as a
// format). Also the byte texts of the setup blocks.
#include <cstddef>
#include <string>
#include <string_view>

struct SetupText {
    int id = 0;
    std::string arg;
    bool operator==(const SetupText&) const = default;
};

// Message and list texts of the pages (English in the comments).
constexpr int IDS_MAIL_DUPLICATE = 41486;        // "User account already exists.\r\nCannot duplicate mail address."
constexpr int IDS_MAIL_DELETE_ASK = 41487;       // "Are you sure about deleting this account?"
constexpr int IDS_LIST_USE = 41528;              // "Use"
constexpr int IDS_LIST_NAME = 41529;             // "Name"
constexpr int IDS_LIST_MAIL_ADDRESS = 41530;     // "E-Mail Address"
constexpr int IDS_LIST_NUMBER = 41531;           // "No."
constexpr int IDS_LIST_TYPE = 41532;             // "Type"
constexpr int IDS_LIST_CAPACITY = 41533;         // "Capacity (GB)"
constexpr int IDS_LIST_FREE = 41534;             // "Free (GB)"
constexpr int IDS_DST_PERIOD_REFUSED = 41577;    // "End time has to be later than start time for more 1hour."
constexpr int IDS_BACKUP_PROCESSING = 41578;     // "Backup is Processing."; 41579 .. 41597 the other states
constexpr int IDS_BACKUP_UNKNOWN_ERROR = 41595;  // "Unknown error." (status 30)
constexpr int IDS_BACKUP_DONE = 41596;           // "Done."
constexpr int IDS_BACKUP_PREPARING = 41597;      // "Backup is preparing."
// "You can't communicate with DVR after requesting CD related job.\r\n Please wait until the DVR finishes the CD
// related job."
constexpr int IDS_BACKUP_CD_JOB = 41598;
constexpr int IDS_BACKUP_PROGRESS_TITLE = 41642;  // "Backup Progress Dialog"

// Texts of the pages that had no id of their own.
constexpr int IDS_HDD_NO_DISK = 61700;              // "No Disk"
constexpr int IDS_HDD_MAIN_DISK = 61701;            // "Main Disk"
constexpr int IDS_HDD_BACKUP_DISK = 61702;          // "Backup Disk"
constexpr int IDS_HDD_NEW_DISK = 61703;             // "New Disk"
constexpr int IDS_HDD_EVENT_PART = 61704;           // "Event Part"
constexpr int IDS_HDD_IDE = 61705;                  // "IDE"
constexpr int IDS_HDD_IEEE1394 = 61706;             // "IEEE1394"
constexpr int IDS_HDD_USB = 61707;                  // "USB"
constexpr int IDS_HDD_ERROR = 61708;                // "- Error -"
constexpr int IDS_HDD_PM = 61709;                   // " - PM"
constexpr int IDS_HDD_PS = 61710;                   // " - PS"
constexpr int IDS_HDD_SM = 61711;                   // " - SM"
constexpr int IDS_HDD_SS = 61712;                   // " - SS"
constexpr int IDS_HDD_GIGABYTES = 61713;            // "%s G"
constexpr int IDS_MAIL_PORT_RANGE = 61714;          // "The port number cannot be above 2047."
constexpr int IDS_MAIL_LIST_FULL = 61715;           // "No more than 100 recipients can be entered."
constexpr int IDS_BACKUP_STATE_UNKNOWN = 61716;     // "The DVR does not answer. The state of the backup is unknown."
constexpr int IDS_BACKUP_END_BEFORE_START = 61717;  // "The end of the backup range has to be later than its start."

// At most maxBytes of text, cut before a character that would not fit whole
// (a UTF-8 sequence is never split).
std::string CutTextBytes(std::string_view text, size_t maxBytes);

// Data bytes first .. first + maxBytes - 1 of a reply as text up to the
// first zero byte (missing digits end it too).
std::string ReplyZeroText(std::string_view reply, size_t first, size_t maxBytes);
