#pragma once

// The App's two clocks: a monotonic one for instants (typing expiry, call
// durations, ICE server age) and the wall clock for timestamps and message
// ids. Tests inject a ManualClock.

#include <chrono>

namespace app {

using Instant = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    virtual std::chrono::system_clock::time_point wall_now() const = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wall_now() const override { return std::chrono::system_clock::now(); }
};

}
