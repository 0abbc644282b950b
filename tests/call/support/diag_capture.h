#pragma once

// What the call subsystem sends through the process-wide command sender,
// captured for tests: on first use a queue of the test's own is registered
// as that sender (the network thread is never started), and the CallDiag
// messages that arrive on it are kept per call id. Use a fresh call id in
// every test so that tests sharing the process do not see each other's.

#include "protocol/client_message.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace call_testing {

struct Diag {
    std::string event;
    std::string data; // compact JSON
    friend bool operator==(Diag const&, Diag const&) = default;
};

// Registers the capture queue (once per process).
void capture_diagnostics();

// The diagnostics of the call seen so far, in arrival order.
std::vector<Diag> diagnostics_of(std::string_view call_id);

// Waits until the call has reported `event` (or the time is up) and returns
// everything it reported up to then.
std::vector<Diag> wait_for_diag(std::string_view call_id, std::string_view event,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The events alone.
std::vector<std::string> events_of(std::vector<Diag> const& diags);

// Every other live-session message sent through the capture queue.
std::vector<protocol::ClientMessage> other_messages();

}
