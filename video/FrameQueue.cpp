/*
 * Keeps the ring and its waiting bits in step: Push sets a channel's bit along with its entry and
 * PopFront clears it, so a later push can queue that channel again.
 */
#include "video/FrameQueue.h"

void FrameQueue::Reset() {
    m_nHead = 0;
    m_nCount = 0;
    for (uint16_t& w : m_wWaiting) w = 0;
}

// Needs a non-empty ring, since the count is lowered unchecked; both callers make sure of it.
void FrameQueue::PopFront(FrameEntry& entry) {
    entry.nSlot = m_nUnit[m_nHead];
    entry.nChannel = m_nChannel[m_nHead];
    if (InRange(entry.nSlot, entry.nChannel))
        m_wWaiting[entry.nSlot] = static_cast<uint16_t>(m_wWaiting[entry.nSlot] & ~(1u << entry.nChannel));
    m_nHead = (m_nHead + 1) % FRAME_QUEUE_SIZE;
    --m_nCount;
}

void FrameQueue::Push(int nSlot, int nChannel) {
    const bool bInRange = InRange(nSlot, nChannel);
    if (bInRange && (m_wWaiting[nSlot] >> nChannel) & 1u) {
        ++m_nMerged;
        return;
    }
    if (m_nCount == FRAME_QUEUE_SIZE) {
        FrameEntry dropped;
        PopFront(dropped);
        ++m_nDropped;
    }
    // The free place behind the newest entry, wrapped: head 62 with 3 waiting gives 65 % 64 = 1.
    const int pos = (m_nHead + m_nCount) % FRAME_QUEUE_SIZE;
    m_nUnit[pos] = nSlot;
    m_nChannel[pos] = nChannel;
    ++m_nCount;
    if (bInRange) m_wWaiting[nSlot] = static_cast<uint16_t>(m_wWaiting[nSlot] | (1u << nChannel));
}

bool FrameQueue::Take(FrameEntry& entry) {
    if (m_nCount == 0) return false;
    PopFront(entry);
    return true;
}
