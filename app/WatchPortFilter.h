#pragma once
// The Watch Port dialog's edit filter: a number from 1 to 65535 is taken and
// remembered; 0, an empty or unreadable text becomes 1; a number above 65535
// becomes the last number taken (1 until one was). The last number is kept
// for the whole run, as the dialog keeps it between openings.
#include <string>

class CWatchPortFilter {
public:
    struct Result {
        unsigned nValue = 1;
        bool bReplaced = false;  // the edit must show nValue instead of its text
    };
    Result Filter(const std::string& text);

    // The one filter of the process.
    static CWatchPortFilter& Shared();
    unsigned LastAccepted() const { return m_nLastAccepted; }

    // The edit's text as an unsigned number: digits with optional blanks
    // around them; anything else reads as 0. Values past 65535 read as 65536.
    static unsigned ReadUnsigned(const std::string& text);

private:
    unsigned m_nLastAccepted = 1;
};
