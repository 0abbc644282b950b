#pragma once

// Only one copy of the program runs on the computer: the first copy holds a
// listener on a fixed loopback port; a later copy finds the port taken,
// connects, writes "show\n" and exits, and the first copy brings its window
// forward. Any accepted connection counts as one show request; the bytes are
// not looked at. Requests that arrive while one is still waiting for the App
// fold into it, so a burst raises the window once.

#include "desktop/channel.h"
#include "desktop/repaint.h"
#include "desktop/socket.h"
#include "util/expected.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

inline constexpr std::uint16_t instance_port = 47821;

// How long a connection that sends nothing may stay open. Connections are
// served side by side, so a silent one holds up no other.
inline constexpr std::chrono::milliseconds instance_read_timeout { 2000 };

enum class InstanceRole {
    Primary,
    Secondary,
};

struct InstanceClaim {
    InstanceRole role { InstanceRole::Primary };
    // Present only for a primary copy that holds the port.
    std::optional<Fd> listener;
};

// Binds the port, or asks the copy that holds it to show its window. When the
// port is taken but nobody answers, this copy starts as primary without a
// listener and logs a warning.
InstanceClaim claim_instance(std::uint16_t port = instance_port);

// Takes the listener out of the slot and starts the thread that turns each
// connection into a ShowWindow. Without a listener the receiver is returned
// already closed. An error only when the thread could not be started.
util::Expected<Receiver<ShowWindow>, std::string> spawn_instance_listener(
    std::optional<Fd>& slot, RepaintRequest repaint,
    std::chrono::milliseconds read_timeout = instance_read_timeout);

// The body of the listener thread; returns once the App's receiver is gone.
void instance_listener_loop(Fd listener, Sender<ShowWindow> sender, RepaintRequest repaint,
    std::chrono::milliseconds read_timeout);

}
