// The dvrsim program as ./run.sh starts it: a child process on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "dvr/DvrCgi.h"

namespace {

// The test owns both members: it has to reap the process with WaitExit and close the stream.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts the simulator with its standard output on a pipe. When the pipe or the fork fails, pid is
// -1, which the tests check before they use the stream.
Child Spawn(const std::string& config) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(QDVR_DVRSIM_PATH, "dvrsim", "--config", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now, so reading meets the end of file once the child is
    // gone instead of blocking.
    return {pid, ::fdopen(fds[0], "r")};
}

// Exit status, or -1 when the child did not end within the limit.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Death by a signal gives 128, so it cannot pass for a normal end with 0 or 1.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child was killed and reaped first, so even a hanging one leaves no process behind.
    return -1;
}

}  // namespace

TEST(DvrsimProcess, ServesTheConfiguredUnitsUntilTerminated) {
    std::string config = ::testing::TempDir() + "dvrsim_" + std::to_string(::getpid()) + ".conf";
    {
        // The inner block closes the file, which flushes it before the child reads it.
        std::ofstream f(config);
        f << "[unit]\nname = One\nid = abc\npassword = p1\nvideo = empty\n"
             "[unit]\nname = Two\nlogin = http\nid = op\npassword = p2\nvideo = empty\n";
    }
    Child c = Spawn(config);
    ASSERT_GT(c.pid, 0);
    std::vector<std::string> bases;
    char line[256];
    // The configuration names no ports, so they are learnt from the output. If the child ends
    // early, fgets returns null and the size check below fails.
    while (bases.size() < 2 && std::fgets(line, sizeof line, c.out)) {
        // "dvrsim: unit "One" model 1610 on 127.0.0.1:<port>"
        std::string text = line;
        // Searched from the right, since a unit name could itself contain the same text; the
        // address starts 4 characters further on.
        size_t at = text.rfind(" on ");
        if (at == std::string::npos) continue;
        std::string address = text.substr(at + 4);
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
        bases.push_back("http://" + address);
    }
    ASSERT_EQ(bases.size(), 2u);
    CDvrCgi cgi;
    EXPECT_EQ(cgi.Authenticate(bases[0], "abc", "p1"), URL_CONNECT_SUCCESS);
    EXPECT_EQ(cgi.Authenticate(bases[1], "op", "p2"), URL_CONNECT_SUCCESS);
    EXPECT_EQ(cgi.Authenticate(bases[1], "op", "no"), URL_CONNECT_UNAUTHORIZED);
    ::kill(c.pid, SIGTERM);
    // 0 shows that the program handled SIGTERM and ended by itself.
    EXPECT_EQ(WaitExit(c.pid, std::chrono::seconds(10)), 0);
    std::fclose(c.out);
    std::remove(config.c_str());
}

TEST(DvrsimProcess, BadConfigEndsWithAnError) {
    std::string config = ::testing::TempDir() + "dvrsim_bad_" + std::to_string(::getpid()) + ".conf";
    {
        std::ofstream f(config);
        f << "[unit]\nport = banana\n";
    }
    Child c = Spawn(config);
    ASSERT_GT(c.pid, 0);
    // 1 is the program's own error exit; a program that could not be started would give 127.
    EXPECT_EQ(WaitExit(c.pid, std::chrono::seconds(10)), 1);
    std::fclose(c.out);
    std::remove(config.c_str());
}
