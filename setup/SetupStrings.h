#pragma once
// The remote setup's own message and caption texts, by string id.
#include <string>

constexpr int IDS_SETUP_UNABLE_TO_CONNECT = 41453;  // "%s": the unit's host
constexpr int IDS_SETUP_READ_FAILED = 41481;
constexpr int IDS_SETUP_DVR_BUSY = 41483;
constexpr int IDS_SETUP_LOGIN_REFUSED = 41549;      // "%s": the unit's name
constexpr int IDS_SETUP_ERROR = 41591;
constexpr int IDS_SETUP_TITLE = 41602;
constexpr int IDS_SETUP_FIRST_TAB = 41648;          // + sheet index

// English text of a string id; empty for an id this subsystem does not own.
// Lines are separated by CR LF.
std::string SetupString(int id);

// The text with its one "%s" replaced by arg.
std::string SetupStringWith(int id, const std::string& arg);
