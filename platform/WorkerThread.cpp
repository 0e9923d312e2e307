/*
 * Runs one body at a time on a thread and ends it by request. m_bRun asks the body to stop,
 * m_bActive tells that it has not returned yet, and both are cleared under m_csWait, so a waiter
 * cannot miss the change between its test and its sleep.
 */
#include "platform/WorkerThread.h"

#include "platform/Trace.h"

CWorkerThread::~CWorkerThread() { Stop(); }

bool CWorkerThread::Start(std::function<void()> body) {
    if (m_bActive.load()) return false;
    // A body that has returned leaves its thread joinable; assigning over such a thread would end
    // the program.
    if (m_Thread.joinable()) m_Thread.join();
    m_bRun.store(true, std::memory_order_release);
    m_bActive.store(true, std::memory_order_release);
    m_Thread = std::thread([this, body = std::move(body)] {
        body();
        std::lock_guard<std::mutex> lock(m_csWait);
        m_bActive.store(false, std::memory_order_release);
        m_cvDone.notify_all();
    });
    return true;
}

bool CWorkerThread::WaitFor(std::chrono::milliseconds ms) {
    std::unique_lock<std::mutex> lock(m_csWait);
    return !m_cvWait.wait_for(lock, ms, [this] { return !ShouldRun(); });
}

void CWorkerThread::RequestStop() {
    std::lock_guard<std::mutex> lock(m_csWait);
    m_bRun.store(false, std::memory_order_release);
    m_cvWait.notify_all();
}

bool CWorkerThread::Stop(const std::function<void()>& wake, std::chrono::milliseconds each) {
    if (!m_Thread.joinable()) return true;
    if (m_Thread.get_id() == std::this_thread::get_id()) {
        // A body cannot wait for itself; it ends by returning.
        RequestStop();
        return false;
    }
    bool ended = false;
    for (int attempt = 0; attempt < 2 && !ended; ++attempt) {
        RequestStop();
        if (wake) wake();
        // The lock is taken only after wake, which therefore runs unlocked.
        std::unique_lock<std::mutex> lock(m_csWait);
        ended = m_cvDone.wait_for(lock, each, [this] { return !m_bActive.load(); });
    }
    if (!ended) TRACE("worker thread did not stop within the waits; joining\n");
    m_Thread.join();
    return ended;
}
