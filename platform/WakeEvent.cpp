/*
 * Wraps an eventfd counter: Signal adds one, which makes the descriptor readable, and Clear reads
 * it back to zero without blocking.
 */
#include "platform/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CWakeEvent::CWakeEvent() { m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

CWakeEvent::~CWakeEvent() {
    if (m_fd >= 0) ::close(m_fd);
}

void CWakeEvent::Signal() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_fd, &one, sizeof one);
}

void CWakeEvent::Clear() {
    uint64_t v;
    [[maybe_unused]] ssize_t n = ::read(m_fd, &v, sizeof v);
}
