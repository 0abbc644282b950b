#pragma once

// Every time limit of the network client in one place, so that tests can run
// the same logic in milliseconds.

#include <chrono>
#include <cstdint>
#include <memory>

namespace net {

using std::chrono::milliseconds;

struct Timings {
    // The account look-up before a sign-in.
    milliseconds lookup_timeout { 8000 };
    // Name resolution, TCP, TLS and the WebSocket handshake together.
    milliseconds connect_timeout { 8000 };
    milliseconds heartbeat { 5000 };
    // A connection is given up when a heartbeat finds more than this since
    // the last frame.
    milliseconds silence_limit { 15000 };
    // The pause after the n-th failure in a row is min(n, pause_steps) units.
    milliseconds pause_unit { 1000 };
    std::uint32_t pause_steps { 10 };
    // How long a sign-out waits for the messages queued before it (a call's
    // hang-up) to leave on a live connection before the connection closes.
    milliseconds sign_out_flush { 1000 };
};

// The clock the silence limit is measured on. The default counts the time the
// machine was suspended (CLOCK_BOOTTIME), so the first heartbeat after a
// wake-up sees the silence and reconnects at once.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
};

class BootClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override;
};

std::shared_ptr<Clock> boot_clock();

}
