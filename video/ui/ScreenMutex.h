#pragma once
// The screen's lock. The window holds it for a fraction of a millisecond while
// it copies what it paints, and drawing threads hold it while they draw a
// cell. A thread that finds it taken spins for a while before it sleeps: on a
// busy machine a sleeping render thread waits for the scheduler far longer
// than the window held the lock, which cost the video a third of its fields.
#include <mutex>

class CScreenMutex {
public:
    void lock();
    bool try_lock() { return m_cs.try_lock(); }
    void unlock() { m_cs.unlock(); }

private:
    std::mutex m_cs;
};
