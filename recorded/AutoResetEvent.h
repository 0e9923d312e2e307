#pragma once
// An auto-reset event: Set wakes one waiter, or the next one to wait when
// nobody waits yet; a successful wait clears it.
#include <chrono>
#include <condition_variable>
#include <mutex>

class CAutoResetEvent {
public:
    void Set() {
        std::lock_guard<std::mutex> lock(m_csLock);
        m_bSignalled = true;
        m_cvSignal.notify_one();
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_csLock);
        m_bSignalled = false;
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_csLock);
        m_cvSignal.wait(lock, [this] { return m_bSignalled; });
        m_bSignalled = false;
    }
    // True when signalled within the time.
    bool WaitFor(std::chrono::milliseconds ms) {
        std::unique_lock<std::mutex> lock(m_csLock);
        if (!m_cvSignal.wait_for(lock, ms, [this] { return m_bSignalled; })) return false;
        m_bSignalled = false;
        return true;
    }

private:
    std::mutex m_csLock;
    std::condition_variable m_cvSignal;
    bool m_bSignalled = false;
};
