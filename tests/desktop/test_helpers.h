#pragma once

// Small helpers shared by the desktop tests: private temporary folders,
// free loopback ports and bounded waiting.

#include "desktop/socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

#include "log/log.h"

#include <spdlog/sinks/ostream_sink.h>

#include <memory>
#include <sstream>

namespace desktop::testing {

// Collects what one log target writes while the object lives.
class LogCapture {
public:
    explicit LogCapture(std::string_view target)
        : m_logger(logging::logger(target))
        , m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream))
    {
        m_sink->set_pattern("%l %v");
        m_logger.sinks().push_back(m_sink);
    }
    ~LogCapture()
    {
        auto& sinks = m_logger.sinks();
        std::erase(sinks, m_sink);
    }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    std::string text()
    {
        m_logger.flush();
        return m_stream.str();
    }

private:
    std::ostringstream m_stream;
    spdlog::logger& m_logger;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

}
