/*
 * Runs the real client executable twice over one private set of XDG folders and expects the second
 * process to exit with status 0 while the first keeps running. Both children get the same
 * environment, and so the same runtime folder, where the test process probes the single-instance
 * lock until the first copy holds it. The second copy is started only if that probe succeeds. The
 * first is then signalled and reaped.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/SingleInstance.h"

extern char** environ;

namespace {
struct Env {
    std::string root;
    std::vector<std::string> vars;
    Env() {
        root = (std::filesystem::temp_directory_path() / ("qdvr-copy-" + std::to_string(::getpid()))).string();
        // The name depends on the process id alone, so a folder left by an earlier run with the
        // same id is cleared first.
        std::filesystem::remove_all(root);
        for (const char* d : {"config/Quelt DVR Client", "data", "runtime"})
            std::filesystem::create_directories(root + "/" + d);
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
        // A language is stored, so that the first copy goes straight to its window.
        std::ofstream(root + "/config/Quelt DVR Client/quelt-dvr-client.ini") << "[User Set]\nLanguage=English\n";
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            // Inherited entries are dropped before new ones are added: with two entries of one
            // name, which one counts would depend on the reader.
            if (v.rfind("XDG_", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
            vars.push_back(v);
        }
        vars.push_back("XDG_CONFIG_HOME=" + root + "/config");
        vars.push_back("XDG_DATA_HOME=" + root + "/data");
        vars.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
        vars.push_back("QT_QPA_PLATFORM=offscreen");
    }
    pid_t Spawn(const std::string& exe) {
        std::vector<char*> envp;
        // The array borrows the strings in vars and must end with a null pointer.
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string arg0 = exe;
        char* argv[] = {arg0.data(), nullptr};
        pid_t pid = -1;
        if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        return pid;
    }
};

// The exit status, or -1 when the child is still running after limitMs.
int WaitExit(pid_t pid, int limitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A child ended by a signal gives 128 plus its number: SIGTERM, 15, gives 143.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool LockTaken(const std::string& runtime) {
    // A copy is kept because setenv may invalidate the pointer getenv returned.
    std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    CSingleInstanceLock probe;
    bool taken = probe.Acquire() == CSingleInstanceLock::AlreadyRunning;
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    return taken;
}
}  // namespace

TEST(SecondCopy, EndsAtOnceWhileTheFirstRuns) {
    std::string exe = QDVR_CLIENT_EXE;
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
    Env env;
    pid_t first = env.Spawn(exe);
    ASSERT_GT(first, 0);
    // The first copy takes the lock and keeps running.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!LockTaken(env.root + "/runtime") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool taken = LockTaken(env.root + "/runtime");
    EXPECT_TRUE(taken);
    if (taken) {
        pid_t second = env.Spawn(exe);
        ASSERT_GT(second, 0);
        EXPECT_EQ(WaitExit(second, 15000), 0);
        // A limit of 0 still polls once, so -1 here means the process has not exited.
        EXPECT_EQ(WaitExit(first, 0), -1) << "the first copy must still run";
    }
    ::kill(first, SIGTERM);
    if (WaitExit(first, 15000) == -1) {
        ::kill(first, SIGKILL);
        WaitExit(first, 15000);
    }
}
