/*
 * Runs the decode tool as a child process and checks how it reports a path it cannot read. The
 * test passes RunDecode an oversized file, a folder and a missing name, and expects exit code 1
 * and a telling word on stderr for each.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Runs the tool; its exit code and what it wrote to stderr.
int RunDecode(const std::string& args, std::string& err) {
    // The order of the redirections matters: stderr takes over the pipe first, then stdout alone
    // is discarded. Swapped, both would be lost.
    std::string cmd = std::string(QDVR_WAVELET_DECODE_PATH) + " " + args + " 2>&1 >/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    err.clear();
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) err.append(buf, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(WaveletDecodeTool, SaysWhyAFileCannotBeRead) {
    auto dir = std::filesystem::temp_directory_path() / ("qdvr-tool-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string big = (dir / "big.fld").string();
    { std::ofstream(big).put('x'); }
    std::filesystem::resize_file(big, (64u << 20) + 1);  // sparse: nothing is written
    struct Case {
        std::string path, says;
    } cases[] = {{big, "too large"}, {dir.string(), "folder"}, {(dir / "none").string(), "cannot open"}};
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunDecode("'" + c.path + "'", err), 1) << c.path;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    std::filesystem::remove_all(dir);
}
