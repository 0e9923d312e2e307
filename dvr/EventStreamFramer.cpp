/*
 * Collects received bytes and cuts event records out of them. Append adds whatever arrived, and
 * Next is then called until it returns NeedMore, each call either taking one record, dropping
 * bytes or asking for more. Unfinished data stays in m_strBuf between calls, so a record may
 * arrive in pieces.
 */
#include "dvr/EventStreamFramer.h"

void CEventStreamFramer::Append(const void* data, size_t size) {
    m_strBuf.append(static_cast<const char*>(data), size);
}

int CEventStreamFramer::KeywordAt(size_t pos) const {
    std::string_view rest = std::string_view(m_strBuf).substr(pos);
    auto test = [&](std::string_view kw) {
        if (rest.size() >= kw.size()) return rest.substr(0, kw.size()) == kw ? 1 : 0;
        // Fewer bytes than the keyword has: a buffer ending in "KAV" gives 2 and is kept, since
        // the next Append may complete it.
        return kw.substr(0, rest.size()) == rest ? 2 : 0;
    };
    int k = test(kKavKeyword);
    if (k) return k;
    return m_bAcceptZem ? test(kZemKeyword) : 0;
}

EventFrame CEventStreamFramer::Next(EventPacket& out) {
    if (m_strBuf.empty()) return EventFrame::NeedMore;

    // Find where the next keyword (or the start of one) is.
    size_t start = 0;
    int k = 0;
    for (; start < m_strBuf.size(); ++start)
        if ((k = KeywordAt(start)) != 0) break;
    if (start > 0) {
        // The keyword start itself stays buffered for the next call.
        m_strBuf.erase(0, start);
        return EventFrame::NoKeyword;
    }
    if (k == 2) return EventFrame::NeedMore;

    // Index digits, then ':'.
    size_t pos = kEventKeywordSize;
    int nIndex = 0;
    size_t digits = 0;
    while (pos < m_strBuf.size() && digits < kEventMaxIndexDigits && m_strBuf[pos] >= '0' && m_strBuf[pos] <= '9') {
        nIndex = nIndex * 10 + (m_strBuf[pos] - '0');
        ++pos;
        ++digits;
    }
    // The buffer ended within the index or just before ':', so nothing can be judged yet.
    if (pos == m_strBuf.size()) return EventFrame::NeedMore;
    if (m_strBuf[pos] != ':' || digits == 0) {
        // Drop the keyword's first byte only: what follows may be the next record.
        bool bZero = m_strBuf[pos] == '\0';
        m_strBuf.erase(0, 1);
        return bZero ? EventFrame::BadRecord : EventFrame::NoColon;
    }
    // With a one-digit index pos is 11, so end is 11 + 1 + 16 = 28.
    size_t end = pos + 1 + kEventFieldSize;
    if (m_strBuf.size() < end) return EventFrame::NeedMore;

    bool bZem = m_strBuf[0] == kZemKeyword[0];
    std::string field = m_strBuf.substr(pos + 1, kEventFieldSize);
    // Erased before the check, so that a bad record is skipped whole.
    m_strBuf.erase(0, end);
    if (!IsEventFieldValid(field)) return EventFrame::BadRecord;
    out.bZem = bZem;
    out.nIndex = nIndex;
    out.strField = std::move(field);
    return EventFrame::Record;
}
