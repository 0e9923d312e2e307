#pragma once
// A file descriptor that another thread makes readable to wake a poll():
// the wake of threads that wait on sockets. Signal() is thread-safe and
// sticky until Clear().
class CWakeEvent {
public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Signal();
    void Clear();

private:
    int m_fd = -1;
};
