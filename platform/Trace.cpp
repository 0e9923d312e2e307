/*
 * Prints traces to stderr when QDVR_TRACE is set; the environment is read once, at the first call.
 */
#include "platform/Trace.h"

#ifndef NDEBUG
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void TraceOut(const char* fmt, ...) {
    static const bool s_bOn = std::getenv("QDVR_TRACE") != nullptr;
    if (!s_bOn) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}
#endif
