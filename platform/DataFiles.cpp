/*
 * Finds the program's folders and moves whole files to and from disk. The folder functions fall
 * back from environment variables to defaults and build paths with JoinPath. Writing goes through
 * a temporary file that takes the target's name only once its content is flushed, while reading
 * checks type and size on the open descriptor before allocating. Failures come back as false, with
 * errno turned into text where the caller passed an error string.
 */
#include "platform/DataFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    return home && *home ? home : "/tmp";
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    size_t slash = path.find_last_of('/');
    // Parents come first: "/a/b/c" makes "/a/b" before itself. The test for slash > 0 ends the
    // recursion below the root.
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
    // EEXIST is accepted because another process may have made the folder meanwhile, or the path
    // ends in a slash. The check below still rejects a plain file of that name.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    return DirectoryExists(path);
}

std::string DataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as it would depend on the working directory.
    std::string base = (xdg && *xdg == '/') ? std::string(xdg) : JoinPath(HomeFolder(), ".local/share");
    std::string dir = JoinPath(base, "Quelt DVR Client");
    // The result is not checked; the path is returned even if the folder could not be made.
    MakeDirectories(dir, 0700);
    return dir;
}

std::string ResourceDirectory() {
    const char* env = std::getenv("QDVR_RES_DIR");
    // A variable naming a missing folder is passed over, and the search goes on.
    if (env && *env && DirectoryExists(env)) return env;
#ifdef QDVR_INSTALL_RES_DIR
    if (DirectoryExists(QDVR_INSTALL_RES_DIR)) return QDVR_INSTALL_RES_DIR;
#endif
#ifdef QDVR_SOURCE_RES_DIR
    return QDVR_SOURCE_RES_DIR;
#else
    return "res";
#endif
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
    // Same folder as the target, so the rename stays within one file system, where it replaces the
    // name in one step.
    std::string tmpl = path + ".tmp.XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        if (error) *error = Errno("cannot create temporary file");
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename, so that a crash cannot leave the target's name on content that
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Built before close, which could overwrite errno.
    if (!ok && error) *error = Errno("cannot write file");
    // The descriptor is closed in either case, but its error counts only if nothing failed
    // earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error) *error = Errno("cannot close file");
    }
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        ok = false;
        if (error) *error = Errno("cannot replace file");
    }
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxSize, std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = Errno("cannot open file");
        return false;
    }
    // Zeroed so that the mode tests below have a defined value when fstat fails.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > maxSize) {
        if (error) {
            if (S_ISDIR(st.st_mode))
                *error = "it is a folder, not a file";
            else if (!S_ISREG(st.st_mode))
                *error = "it is not a regular file";
            else
                *error = "it is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                         std::to_string(maxSize) + ")";
        }
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // If the file shrank after fstat, this drops the unfilled tail; bytes added since then are not
    // read.
    out.resize(got);
    return true;
}
