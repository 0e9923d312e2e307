/*
 * Holds an exclusive flock on a per-user file to detect a second copy. Acquire finds a private
 * folder, opens the lock file there and tries the lock without waiting; from then on the open
 * descriptor in m_nFd stands for the lock until Release closes it. The file itself stays on disk,
 * since only the lock on it counts.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/DataFiles.h"

namespace {
// A folder we may keep a lock in: ours, not a link, not writable by others.
bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    // lstat examines a link itself, so even a link to a suitable folder is refused.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}
}  // namespace

CSingleInstanceLock::CSingleInstanceLock(std::string name) : m_strName(std::move(name)) {}

CSingleInstanceLock::~CSingleInstanceLock() {
    Release();
}

std::string CSingleInstanceLock::LockDirectory(std::string* error) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/' && IsPrivateFolder(xdg)) return xdg;
    std::string dir = "/tmp/quelt-dvr-client-" + std::to_string(::getuid());
    // EEXIST is normal once an earlier start has made the folder; the check below then decides.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = dir + ": " + std::strerror(errno);
        return "";
    }
    if (!IsPrivateFolder(dir)) {
        // Someone else made it, or it is a link: do not put our lock there.
        if (error) *error = dir + ": not a private folder of this user";
        return "";
    }
    return dir;
}

CSingleInstanceLock::Result CSingleInstanceLock::Acquire(std::string* error) {
    if (m_nFd >= 0) return Acquired;
    std::string dir = LockDirectory(error);
    if (dir.empty()) return Unavailable;
    std::string path = JoinPath(dir, m_strName + ".lock");
    // O_CLOEXEC keeps an executed child program from inheriting the descriptor, which would hold
    // the lock after this process ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // close may change errno, so it is saved first.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return AlreadyRunning;
        if (error) *error = path + ": " + std::strerror(err);
        return Unavailable;
    }
    m_nFd = fd;
    return Acquired;
}

void CSingleInstanceLock::Release() {
    if (m_nFd < 0) return;
    ::flock(m_nFd, LOCK_UN);
    ::close(m_nFd);
    m_nFd = -1;
}
