#pragma once

// Serves the connections of a loopback listener side by side on one
// thread, so that a peer that sends slowly, or nothing at all, holds up no
// other: each connection has its own deadline for its whole request, and
// when too many are open at once the oldest goes. Used by the
// single-instance guard and the browser sign-in listener.

#include "desktop/socket.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// What becomes of a connection after the bytes it sent so far.
struct Verdict {
    enum class Kind {
        NeedMore,
        // Send `answer`, then half-close and briefly drain the connection.
        Answer,
        // Close without an answer.
        Close,
    };
    Kind kind { Kind::NeedMore };
    std::string answer;
    // Serving ends once this answer is out.
    bool last { false };
};

class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    // A new connection; false ends serving.
    virtual bool accepted() { return true; }
    // Everything the connection sent so far. `closed` when the peer has
    // closed its side; NeedMore then counts as Close.
    virtual Verdict received(std::string_view bytes, bool closed) = 0;
};

struct ServeOptions {
    // How long one connection may take to send its whole request; then it
    // is closed without an answer.
    std::chrono::milliseconds per_connection { std::chrono::seconds(10) };
    std::size_t max_connections { 64 };
    // The most one connection may send before the handler has decided.
    std::size_t max_request { 65536 };
    // When serving ends by itself.
    std::optional<std::chrono::steady_clock::time_point> until;
    // Readable (or closed at the other end) means: stop at once.
    Fd const* stop { nullptr };
};

enum class ServeEnd {
    // The handler ended it.
    Finished,
    Stopped,
    TimedOut,
    Failed,
};

ServeEnd serve_loopback(Fd const& listener, ConnectionHandler&, ServeOptions const&);

}
