#pragma once

// Collects what one log target writes, at every level, while the object lives.

#include "log/log.h"

#include "../../support/log_sink.h"

#include <memory>
#include <string>

namespace audio::testing {

class LogCapture {
public:
    explicit LogCapture(std::string_view target)
        : m_logger(logging::logger(target))
        , m_level(m_logger.level())
        , m_sink(std::make_shared<test_support::TextSink>())
    {
        m_sink->set_pattern("%l %v");
        m_logger.sinks().push_back(m_sink);
        m_logger.set_level(spdlog::level::debug);
    }
    ~LogCapture()
    {
        m_logger.set_level(m_level);
        std::erase(m_logger.sinks(), m_sink);
    }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    std::string text()
    {
        return m_sink->text();
    }

private:
    spdlog::logger& m_logger;
    spdlog::level::level_enum m_level;
    std::shared_ptr<test_support::TextSink> m_sink;
};

}
