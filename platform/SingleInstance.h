#pragma once
// One running copy per user: an exclusive lock on a file in the user's runtime
// folder. The lock goes with the process, so a crashed copy never blocks the
// next start.
#include <string>

class CSingleInstanceLock {
public:
    explicit CSingleInstanceLock(std::string name = "Quelt DVR Client");
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    enum Result { Acquired, AlreadyRunning, Unavailable };

    // Acquired: this is the only copy. AlreadyRunning: another copy holds the
    // lock. Unavailable: no private folder or lock file could be had (error
    // says why); the caller decides whether to run anyway.
    Result Acquire(std::string* error = nullptr);
    bool Held() const { return m_nFd >= 0; }
    void Release();

    // $XDG_RUNTIME_DIR when it is a folder of this user, else a private
    // folder below /tmp made for this user (mode 0700). Empty when neither
    // can be had safely.
    static std::string LockDirectory(std::string* error = nullptr);

private:
    std::string m_strName;
    int m_nFd = -1;
};
