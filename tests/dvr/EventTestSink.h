/*
 * Records what the event code posts so that a test can block until enough has arrived and then
 * inspect a copy. The sink registers itself on construction and clears the registration on
 * destruction, so it has to exist before the code under test starts and outlive it. One mutex
 * guards both lists, and a post wakes the waiters, which then compare the list sizes with the
 * number they want.
 */
#pragma once
// Stands in for the main dialog: collects what the event code posts.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "dvr/PendingEvent.h"
#include "platform/Messages.h"

class CEventTestSink : public IMessageSink {
public:
    CEventTestSink() { SetMainDialogSink(this); }
    ~CEventTestSink() override { SetMainDialogSink(nullptr); }

    void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard<std::mutex> lock(m_cs);
        if (msg == WM_EVENT_RECEIVED) m_events.push_back(*TakePendingEvent(lParam));
        else if (msg == WM_WATCH_CLOSED) m_closed.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        m_cv.notify_all();
    }

    // Counts the events since construction, not new ones: after one event has been seen, waiting
    // for the next takes n = 2. False means t ran out.
    bool WaitEvents(size_t n, std::chrono::milliseconds t = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_cs);
        return m_cv.wait_for(lock, t, [&] { return m_events.size() >= n; });
    }
    bool WaitClosed(size_t n, std::chrono::milliseconds t = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(m_cs);
        return m_cv.wait_for(lock, t, [&] { return m_closed.size() >= n; });
    }
    std::vector<PendingEvent> Events() {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_events;
    }
    std::vector<std::pair<int, int>> Closed() {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_closed;
    }

private:
    std::mutex m_cs;
    std::condition_variable m_cv;
    std::vector<PendingEvent> m_events;
    std::vector<std::pair<int, int>> m_closed;
};

// Polls a condition with a generous bound.
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds t = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return pred();
}
