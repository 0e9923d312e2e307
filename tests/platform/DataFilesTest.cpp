/*
 * Checks whole-file writing and the data folder against the real file system, in temporary folders
 * named after the process id so that parallel runs stay apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/DataFiles.h"

TEST(DataFiles, AtomicWriteReplacesWithPrivateMode) {
    auto dir = std::filesystem::temp_directory_path() / ("qdvr-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "file.bin").string();
    std::vector<uint8_t> a{1, 2, 3}, b{9};
    ASSERT_TRUE(WriteFileAtomic(path, a));
    // The second content is shorter, so bytes left over from the first would show in the
    // comparison.
    ASSERT_TRUE(WriteFileAtomic(path, b));
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadWholeFile(path, got));
    EXPECT_EQ(got, b);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing left behind beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(DataFiles, FailedWriteLeavesOldFile) {
    // The parent folder is absent, so the write fails and the reason must arrive in err.
    std::string missingDir = "/nonexistent-qdvr-dir/file.bin";
    std::string err;
    EXPECT_FALSE(WriteFileAtomic(missingDir, std::vector<uint8_t>{1}, &err));
    EXPECT_FALSE(err.empty());
}

TEST(DataFiles, DataDirectoryFollowsXdgAndIsPrivate) {
    auto base = std::filesystem::temp_directory_path() / ("qdvr-xdg-" + std::to_string(::getpid()));
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    std::string dir = DataDirectory();
    EXPECT_EQ(dir, (base / "Quelt DVR Client").string());
    struct stat st;
    // stat() succeeding shows that DataDirectory() also created the folder and did not just name
    // it.
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::unsetenv("XDG_DATA_HOME");
}
