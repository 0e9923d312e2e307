#include "video/FrameQueue.h"

void FrameQueue::Reset() {
    m_bFlush = 0;
    m_nRead = -1;
    m_nWrite = -1;
}

void FrameQueue::Push(int nSlot, int nChannel) {
    const int next = (m_nWrite + 1) % FRAME_QUEUE_SIZE;
    if (next == m_nRead) m_bFlush = 1;
    m_nUnit[next] = nSlot;
    m_nChannel[next] = nChannel;
    m_nWrite = next;
}

bool FrameQueue::Take(FrameEntry& entry) {
    if (m_bFlush) {
        m_bFlush = 0;
        m_nRead = m_nWrite;
    }
    if (m_nRead == m_nWrite) return false;
    m_nRead = (m_nRead + 1) % FRAME_QUEUE_SIZE;
    entry.nSlot = m_nUnit[m_nRead];
    entry.nChannel = m_nChannel[m_nRead];
    return true;
}

int FrameQueue::Count() const {
    // Before the first Take the read index is -1 and up to 64 entries fit.
    if (m_nRead < 0) return m_nWrite + 1;
    return ((m_nWrite - m_nRead) % FRAME_QUEUE_SIZE + FRAME_QUEUE_SIZE) % FRAME_QUEUE_SIZE;
}
