#pragma once

// Small helpers shared by the desktop tests: private temporary folders,
// free loopback ports and bounded waiting.

#include "desktop/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace desktop::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "moravine-desktop-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A port that was free a moment ago. Good enough for tests on loopback.
inline std::uint16_t free_port()
{
    auto listener = listen_loopback(0);
    EXPECT_TRUE(listener.has_value());
    auto port = local_port(*listener);
    return port ? *port : 0;
}

// Polls the condition until it holds or the time-out passes.
inline bool wait_until(std::function<bool()> const& condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(char const* name, std::optional<std::string> value)
        : m_name(name)
    {
        if (char const* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}

#include "../support/log_capture.h"

namespace desktop::testing {

using test_support::LogCapture;

}

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace desktop::testing {

struct ProgramRun {
    int exit_code { -1 };
    std::string output; // Standard output and standard error together.
};

// Runs a program with an argument vector and collects its output.
inline ProgramRun run_program(std::vector<std::string> arguments)
{
    TempDir dir;
    auto output_path = dir.path() / "output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun run;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(output_path);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

// The test program's own path, for tests that run one of their cases again
// in another environment.
inline std::string self_path()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

inline std::string current_test_name()
{
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

}
