#include "app/WheelSpeed.h"

#include <algorithm>

int CWheelSpeed::Apply(int delta, int speed) {
    // Clamped so that a flood of events cannot overflow the sum.
    m_nPending = std::clamp(m_nPending + std::clamp(delta, -100 * kNotch, 100 * kNotch), -100 * kNotch, 100 * kNotch);
    const int steps = m_nPending / kNotch;  // towards zero: a part notch stays pending
    m_nPending -= steps * kNotch;
    const long next = static_cast<long>(speed) + steps;
    return static_cast<int>(std::clamp<long>(next, kMinSpeed, kMaxSpeed));
}
