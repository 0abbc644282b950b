#pragma once

// A log sink that keeps what it is given as text. Other threads may log
// while a test reads it: both go through the sink's own lock, which an
// ostringstream read from outside would not.

#include <spdlog/sinks/base_sink.h>

#include <mutex>
#include <string>

namespace test_support {

class TextSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::string text()
    {
        std::lock_guard lock(mutex_);
        return m_text;
    }

protected:
    void sink_it_(spdlog::details::log_msg const& message) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        m_text.append(formatted.data(), formatted.size());
    }
    void flush_() override { }

private:
    std::string m_text;
};

}
