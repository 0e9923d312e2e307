/*
 * Takes a contended lock by retrying for about 1.5 ms, and then blocks on the mutex.
 */
#include "video/ui/ScreenMutex.h"

#include <chrono>
#include <thread>

namespace {

// Longer than the window's copy of a whole large screen.
constexpr auto kSpinLimit = std::chrono::microseconds(1500);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

void CScreenMutex::lock() {
    if (m_cs.try_lock()) return;
    const auto until = std::chrono::steady_clock::now() + kSpinLimit;
    for (;;) {
        // The clock is read once per 64 tries, so the time limit is only approximate.
        for (int i = 0; i < 64; ++i) {
            CpuRelax();
            if (m_cs.try_lock()) return;
        }
        if (std::chrono::steady_clock::now() >= until) break;
    }
    m_cs.lock();
}
