#pragma once

// The transient in-window message (not a desktop notification).

#include <cstdint>
#include <optional>
#include <string>

namespace app {

enum class StatusKind : std::uint8_t {
    Info = 0,
    Error = 1,
};

inline constexpr double status_duration_seconds = 4.0;

struct StatusToast {
    // None means nothing to show.
    std::optional<std::string> text;
    // Seconds on the GUI's input clock; shown while the input time is below.
    double expires_at { 0.0 };
    StatusKind kind { StatusKind::Info };
};

struct QueuedStatus {
    std::string text;
    StatusKind kind { StatusKind::Info };

    friend bool operator==(QueuedStatus const&, QueuedStatus const&) = default;
};

}
