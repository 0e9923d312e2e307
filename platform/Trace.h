#pragma once
// Debug trace: printf-style, to stderr, compiled out of release builds.
// Never pass a password or other secret to it.
#ifdef NDEBUG
#define TRACE(...) ((void)0)
#else
void TraceOut(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#define TRACE(...) TraceOut(__VA_ARGS__)
#endif
