#pragma once
// The mouse wheel's playback speed steps: one step per full notch (120), with
// the parts of a notch that smooth-scrolling devices send added up instead of
// dropped, and the speed held to the speed slider's range.
class CWheelSpeed {
public:
    static constexpr int kNotch = 120;
    static constexpr int kMinSpeed = -5;
    static constexpr int kMaxSpeed = 5;

    // The speed after a wheel delta, from the current speed.
    int Apply(int delta, int speed);
    void Reset() { m_nPending = 0; }
    int Pending() const { return m_nPending; }

private:
    int m_nPending = 0;
};
