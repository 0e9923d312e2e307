#pragma once
// A worker thread with the program's stop routine: clear the run flag, wake
// the thread, wait 2000 ms, wake and wait 2000 ms more, then report and join.
// A thread is never terminated, so everything it blocks on must be abortable
// by its wake routine.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    ~CWorkerThread();

    // Starts body on a new thread; false when one is still running.
    bool Start(std::function<void()> body);

    // Read by the body: false once a stop was asked.
    bool ShouldRun() const { return m_bRun.load(std::memory_order_acquire); }

    // Sleeps up to the given time; returns early (false) when a stop is asked.
    bool WaitFor(std::chrono::milliseconds ms);

    // True from Start until the body has returned.
    bool IsRunning() const { return m_bActive.load(std::memory_order_acquire); }
    bool Joinable() const { return m_Thread.joinable(); }

    // The stop routine. wake is called once before each wait (it may be empty).
    // Returns true when the body ended within the two waits; the thread is
    // joined either way.
    bool Stop(const std::function<void()>& wake = {},
              std::chrono::milliseconds each = std::chrono::milliseconds(2000));

    // Clears the run flag and wakes WaitFor without waiting for the thread.
    void RequestStop();

private:
    std::thread m_Thread;
    std::atomic<bool> m_bRun{false};
    std::atomic<bool> m_bActive{false};
    std::mutex m_csWait;
    std::condition_variable m_cvWait;
    std::condition_variable m_cvDone;
};
