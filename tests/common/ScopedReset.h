#pragma once
// Puts process-wide state a test changes (stop flags, message-box handlers,
// start-up waits) back to its resting value when the scope ends, whatever
// the test's outcome; the reset also runs at the start, so that a test never
// inherits what an earlier one left.
#include <functional>
#include <utility>

class CScopedReset {
public:
    explicit CScopedReset(std::function<void()> reset) : m_fnReset(std::move(reset)) { m_fnReset(); }
    ~CScopedReset() { m_fnReset(); }
    CScopedReset(const CScopedReset&) = delete;
    CScopedReset& operator=(const CScopedReset&) = delete;

private:
    std::function<void()> m_fnReset;
};
