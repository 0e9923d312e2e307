/*
 * Checks that a named lock has one holder at a time and that its folder is private. Each test sets
 * XDG_RUNTIME_DIR to a folder of its own before using the lock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/SingleInstance.h"

namespace {
std::string PrivateDir(const char* tag) {
    auto dir = std::filesystem::temp_directory_path() / (std::string("qdvr-lock-") + tag + std::to_string(::getpid()));
    // The chmod below is needed because the mode of a new folder depends on the umask.
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    return dir.string();
}
}  // namespace

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    ::setenv("XDG_RUNTIME_DIR", PrivateDir("a").c_str(), 1);
    // Both locks live in one process and still exclude each other.
    CSingleInstanceLock first, second;
    ASSERT_EQ(first.Acquire(), CSingleInstanceLock::Acquired);
    EXPECT_EQ(second.Acquire(), CSingleInstanceLock::AlreadyRunning);
    EXPECT_FALSE(second.Held());
    // Another name is another program.
    CSingleInstanceLock other("Other Program");
    EXPECT_EQ(other.Acquire(), CSingleInstanceLock::Acquired);
    first.Release();
    EXPECT_EQ(second.Acquire(), CSingleInstanceLock::Acquired);
}

TEST(SingleInstance, RuntimeFolderOfOthersIsNotUsed) {
    // A runtime folder others may write to is passed over for the private
    // folder below /tmp.
    std::string open = PrivateDir("open");
    ::chmod(open.c_str(), 0777);
    ::setenv("XDG_RUNTIME_DIR", open.c_str(), 1);
    std::string dir = CSingleInstanceLock::LockDirectory();
    EXPECT_NE(dir, open);
    if (!dir.empty()) {
        struct stat st;
        // lstat() does not follow a symbolic link, so a link in place of the folder would fail the
        // S_ISDIR check.
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
}
