#pragma once
// A periodic timer on its own thread. Ticks never overlap, and Stop returns
// only when no tick runs any more and none will start.
#include <atomic>
#include <chrono>
#include <functional>

#include "platform/WorkerThread.h"

class CMultimediaTimer {
public:
    CMultimediaTimer() = default;
    ~CMultimediaTimer() { Stop(); }
    CMultimediaTimer(const CMultimediaTimer&) = delete;
    CMultimediaTimer& operator=(const CMultimediaTimer&) = delete;

    // Calls tick every period until Stop. False when it runs already.
    bool Start(std::chrono::microseconds period, std::function<void()> tick);
    // Waits for a tick under way. Called from inside a tick it only asks the
    // timer to end (a tick cannot wait for itself).
    void Stop();
    bool IsRunning() const { return m_Thread.IsRunning(); }
    uint64_t Ticks() const { return m_nTicks.load(std::memory_order_relaxed); }

private:
    CWorkerThread m_Thread;
    std::atomic<uint64_t> m_nTicks{0};
};
