#pragma once
// The 64-entry ring of (stream slot, channel) entries between the stream
// threads and the render thread. m_csFrameQueue guards the ring together with
// the stream clients' channel buffers and per-channel reply values: a producer
// copies a field into its channel buffer, updates the channel's values and
// pushes the entry within one hold, and the render thread copies the field and
// the values within one hold and decodes its copy after releasing the lock, so
// a field is never decoded while it is being replaced and no stream thread
// waits for a decode.
// Lock order: m_csFrameQueue before the codec lock.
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

public:
    std::mutex& m_csFrameQueue;
    int m_bFlush = 0;
    int m_nRead = -1;   // -1..63; entries lie after it up to m_nWrite
    int m_nWrite = -1;  // -1..63
    int m_nUnit[FRAME_QUEUE_SIZE] = {};
    int m_nChannel[FRAME_QUEUE_SIZE] = {};

    // All below are called with m_csFrameQueue held.

    // Empties the ring (flush flag 0, both indexes -1).
    void Reset();
    // Appends an entry. When the ring is full it sets the flush flag, and the
    // next Take drops every queued entry, this one included, so the picture
    // catches up instead of trailing a backlog.
    void Push(int nSlot, int nChannel);
    // Takes the oldest entry; false when none (or when a flush dropped them).
    bool Take(FrameEntry& entry);
    bool IsEmpty() const { return m_nRead == m_nWrite; }
    // Entries queued (a pending flush does not change it).
    int Count() const;
};
