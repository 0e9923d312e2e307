#pragma once
// Cuts event records out of a byte stream however the peer splits or joins
// its writes. A record is framed by its keyword, a decimal index of 1 to 9
// digits, ':' and exactly 16 characters, so an index of 10 or more does not
// shift every later record on the connection. Anything that is not a
// well-formed record is dropped and the framer picks up at the next keyword.
#include <cstddef>
#include <string>

#include "dvr/EventPacket.h"

enum class EventFrame {
    NeedMore,    // no complete record buffered
    Record,      // one record taken out
    NoKeyword,   // bytes before the next keyword were dropped
    NoColon,     // a keyword and index not followed by ':' (dropped)
    BadRecord,   // framed, but with a zero byte, non-hex digits or an impossible time (dropped)
};

class CEventStreamFramer {
public:
    // bAcceptZem: "ZEMEVENTS:" counts as a keyword (client-opened channel).
    explicit CEventStreamFramer(bool bAcceptZem) : m_bAcceptZem(bAcceptZem) {}

    void Append(const void* data, size_t size);
    // Call until it returns NeedMore. Buffered bytes never exceed one record.
    EventFrame Next(EventPacket& out);
    // Drops a partly received record (after a receive failure).
    void Reset() { m_strBuf.clear(); }
    size_t Buffered() const { return m_strBuf.size(); }

private:
    // 0: not a keyword start; 1: a keyword begins here; 2: the buffer ends in
    // a keyword's first bytes.
    int KeywordAt(size_t pos) const;

    bool m_bAcceptZem;
    std::string m_strBuf;
};
