#pragma once

// Collects what one log target writes, at every level, while the object lives.

#include "../../support/log_capture.h"

#include <string_view>

namespace audio::testing {

class LogCapture : public test_support::LogCapture {
public:
    explicit LogCapture(std::string_view target)
        : test_support::LogCapture(target, test_support::CaptureLevel::Debug)
    {
    }
};

}
