#pragma once
// The remote playback session's commands: the base time, the field request
// and the command transaction that answers "-4" with a ReConnect.
#include <atomic>
#include <cstdint>
#include <string>

#include "dvr/DvrCgi.h"

// The start of a playback as the operator chose it, in wall-clock fields:
// kept as they are, so no local-time round trip can shift it by an hour
// around a daylight-saving change.
struct SearchStartTime {
    int nYear = 0, nMonth = 1, nDay = 1, nHour = 0, nMinute = 0, nSecond = 0;
};

// "A" (event partition) or "N", then YYYYMMDDhhmmss.
std::string MakeBaseTime(const SearchStartTime& start, bool bEventPartition);
// "/cgi-bin/nph-cgi-search?Channel%dDirect%dAccel%d": the saved channels, the
// viewed ones that have a cell, bit 16 for playback; a negative speed is 0.
std::string MakeFieldCommand(uint16_t wSaveMask, uint16_t wViewMask, uint16_t wVisibleMask, int nDirection,
                             int nSpeed);

class CSearchCommander {
public:
    static constexpr int kReconnectWaitMs = 50;
    // A unit that keeps answering "-4" is given up after this many ReConnects.
    static constexpr int kMaxReconnects = 100;

    explicit CSearchCommander(CDvrCgi cgi = CDvrCgi()) : m_Cgi(std::move(cgi)) {}

    // One command transaction: 1 on "ok", 0 otherwise. On "-4" a ReConnect
    // follows after 50 ms, bounded in count and ended at once when bRun is
    // cleared (or Abort is called from another thread).
    int SendSearchCommand(const std::string& strBase, const std::string& strCommand, const std::atomic<int>& bRun);
    void Abort() const { m_Cgi.Abort(); }

private:
    CDvrCgi m_Cgi;
};
