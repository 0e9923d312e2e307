/*
 * Builds the query strings that start and drive a playback session and runs one command until the
 * unit settles it. The two Make functions give complete targets. SendSearchCommand sends one,
 * reads the RetString code and either returns or goes on with ReConnects.
 */
#include "dvr/SearchCommands.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "dvr/ReplyHeaders.h"

std::string MakeBaseTime(const SearchStartTime& t, bool bEventPartition) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%04d%02d%02d%02d%02d%02d", bEventPartition ? 'A' : 'N', t.nYear, t.nMonth,
                  t.nDay, t.nHour, t.nMinute, t.nSecond);
    return std::string(kCgiSearch) + "Basetime" + buf;
}

std::string MakeFieldCommand(uint16_t wSaveMask, uint16_t wViewMask, uint16_t wVisibleMask, int nDirection,
                             int nSpeed) {
    // Saved channels are asked for even without a cell. With save 0x0001, view 0x0006 and visible
    // 0x0002 the result is 0x10003, sent as 65539.
    const uint32_t channels = wSaveMask | (wViewMask & wVisibleMask) | 0x10000u;
    return std::string(kCgiSearch) + "Channel" + std::to_string(channels) + "Direct" + std::to_string(nDirection) +
           "Accel" + std::to_string(nSpeed < 0 ? 0 : nSpeed);
}

int CSearchCommander::SendSearchCommand(const std::string& strBase, const std::string& strCommand,
                                        const std::atomic<int>& bRun) {
    std::string command = strCommand;
    // Attempt 0 sends the caller's command; attempts 1 to 100 send ReConnects.
    for (int attempt = 0; attempt <= kMaxReconnects; ++attempt) {
        std::string headers;
        if (!m_Cgi.Request(strBase, command, headers)) return 0;
        auto code = HeaderWindow(headers, "RetString:", 2);
        if (!code) return 0;
        if (*code == "ok") return 1;
        if (*code != "-4") return 0;
        // The ReConnect takes the command's place for the remaining attempts, so an "ok" to it
        // ends the transaction as a success.
        command = std::string(kCgiSearch) + "ReConnect";
        // The wait is cut short when the client is stopped.
        for (int waited = 0; waited < kReconnectWaitMs; waited += 5) {
            if (!bRun.load()) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!bRun.load()) return 0;
    }
    return 0;
}
