#pragma once
// The 64-entry ring of (stream slot, channel) entries between the stream
// threads and the render thread. m_csFrameQueue guards the ring together with
// the stream clients' channel buffers and per-channel reply values: a producer
// copies a field into its channel buffer, updates the channel's values and
// pushes the entry within one hold, and the render thread copies the field and
// the values within one hold and decodes its copy after releasing the lock, so
// a field is never decoded while it is being replaced and no stream thread
// waits for a decode.
// An entry only says "this channel's buffer holds a field to draw", and the
// buffer always holds the channel's newest field: a channel that is already
// waiting is not queued twice. The ring therefore holds at most one entry per
// shown channel, so a fast unit cannot crowd out the others' cells and no
// backlog of stale entries can build up.
// Lock order: m_csFrameQueue before the codec lock.
#include <cstdint>
#include <mutex>

constexpr int FRAME_QUEUE_SIZE = 64;

struct FrameEntry {
    int nSlot = 0;
    int nChannel = 0;
};

struct FrameQueue {
    // The queue's own lock, or the owner's frame lock (the main dialog's
    // m_csFrameQueue) when it keeps one of its own.
    FrameQueue() : m_csFrameQueue(m_csOwnLock) {}
    explicit FrameQueue(std::mutex& csFrameQueue) : m_csFrameQueue(csFrameQueue) {}
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

private:
    std::mutex m_csOwnLock;
    int m_nHead = 0;   // position of the oldest entry
    int m_nCount = 0;  // entries waiting, 0..FRAME_QUEUE_SIZE
    int m_nUnit[FRAME_QUEUE_SIZE] = {};
    int m_nChannel[FRAME_QUEUE_SIZE] = {};
    uint16_t m_wWaiting[16] = {};  // bit c of slot s: (s, c) has an entry
    uint64_t m_nDropped = 0;
    uint64_t m_nMerged = 0;

public:
    std::mutex& m_csFrameQueue;

    // All below are called with m_csFrameQueue held.

    // Empties the ring.
    void Reset();
    // Appends an entry unless the channel already has one waiting (that one
    // draws the newest field). A full ring gives up its oldest entry, which
    // only happens when more than 64 channels are shown.
    void Push(int nSlot, int nChannel);
    // Takes the oldest entry; false when none.
    bool Take(FrameEntry& entry);
    bool IsEmpty() const { return m_nCount == 0; }
    int Count() const { return m_nCount; }
    // Entries given up to a full ring, and pushes that found their channel
    // still waiting (its older field was replaced unseen), since construction.
    uint64_t Dropped() const { return m_nDropped; }
    uint64_t Merged() const { return m_nMerged; }

private:
    bool InRange(int nSlot, int nChannel) const { return nSlot >= 0 && nSlot < 16 && nChannel >= 0 && nChannel < 16; }
    void PopFront(FrameEntry& entry);
};
