/*
 * Turns the text of the port edit into a usable port number. Filter reads the text through
 * ReadUnsigned and picks one of three outcomes, and only an accepted number changes the remembered
 * one.
 */
#include "app/WatchPortFilter.h"

#include <cctype>

unsigned CWatchPortFilter::ReadUnsigned(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
    if (i == n) return 0;
    unsigned long value = 0;
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // One foreign character voids the whole text: "80a" and "-5" both read as 0.
        if (!std::isdigit(c)) return 0;
        value = value * 10 + (c - '0');
        if (value > 65535) value = 65536;  // saturates: any longer number is out of range
    }
    return static_cast<unsigned>(value);
}

CWatchPortFilter::Result CWatchPortFilter::Filter(const std::string& text) {
    const unsigned value = ReadUnsigned(text);
    Result r;
    if (value == 0) {
        r.nValue = 1;
        r.bReplaced = true;
    } else if (value > 65535) {
        // After 8080 was taken, 70000 gives 8080 again. The zero case above answers 1 but leaves
        // the remembered number alone.
        r.nValue = m_nLastAccepted;
        r.bReplaced = true;
    } else {
        m_nLastAccepted = value;
        r.nValue = value;
    }
    return r;
}

CWatchPortFilter& CWatchPortFilter::Shared() {
    static CWatchPortFilter filter;
    return filter;
}
