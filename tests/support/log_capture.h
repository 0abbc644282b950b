#pragma once

// Collects what one log target writes while the object lives. With
// CaptureLevel::Debug the target also writes its debug lines for that time.

#include "log/log.h"

#include "log_sink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace test_support {

enum class CaptureLevel : std::uint8_t {
    AsSet,
    Debug,
};

class LogCapture {
public:
    explicit LogCapture(std::string_view target, CaptureLevel level = CaptureLevel::AsSet)
        : m_logger(logging::logger(target))
        , m_level(m_logger.level())
        , m_sink(std::make_shared<TextSink>())
    {
        m_sink->set_pattern("%l %v");
        m_logger.sinks().push_back(m_sink);
        if (level == CaptureLevel::Debug)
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
    std::shared_ptr<TextSink> m_sink;
};

}
