#include "platform/MultimediaTimer.h"

#include <thread>

bool CMultimediaTimer::Start(std::chrono::microseconds period, std::function<void()> tick) {
    if (m_Thread.IsRunning()) return false;
    if (period.count() <= 0) period = std::chrono::microseconds(1);
    return m_Thread.Start([this, period, tick = std::move(tick)] {
        auto next = std::chrono::steady_clock::now() + period;
        while (m_Thread.ShouldRun()) {
            std::this_thread::sleep_until(next);
            if (!m_Thread.ShouldRun()) break;
            tick();
            m_nTicks.fetch_add(1, std::memory_order_relaxed);
            next += period;
            // After a stall (a slow draw, a loaded machine) go on from now
            // instead of firing the missed ticks in a burst.
            auto now = std::chrono::steady_clock::now();
            if (next < now) next = now + period;
        }
    });
}

void CMultimediaTimer::Stop() { m_Thread.Stop(); }
