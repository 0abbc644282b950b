#pragma once

// Small wrappers over POSIX sockets on the IPv4 loopback interface, shared by
// the single-instance guard and the browser sign-in listener. Every socket is
// opened close-on-exec, so that a browser started by the link opener never
// inherits (and keeps open) one of our listening ports.

#include "util/expected.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace desktop {

// Owns one file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    Fd(Fd const&) = delete;
    Fd& operator=(Fd const&) = delete;
    Fd(Fd&& other) noexcept
        : m_fd(other.release())
    {
    }
    Fd& operator=(Fd&& other) noexcept;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset();

private:
    int m_fd { -1 };
};

// The text of an errno value, for log lines and error results.
std::string errno_text(int error);

// Binds and listens on 127.0.0.1:port (0 lets the system choose). The address
// may be reused while old connections linger in TIME_WAIT, so a restart right
// after a quit does not mistake its own old port for another copy.
util::Expected<Fd, std::string> listen_loopback(std::uint16_t port);

// The local port a socket is bound to.
util::Expected<std::uint16_t, std::string> local_port(Fd const& socket);

// A blocking connect to 127.0.0.1:port.
util::Expected<Fd, std::string> connect_loopback(std::uint16_t port);

// Accepts one connection; the new socket is close-on-exec too.
util::Expected<Fd, std::string> accept_connection(Fd const& listener);

// Sets both the receive and the send time-out of a connected socket.
bool set_io_timeout(Fd const& socket, std::chrono::milliseconds timeout);

// Writes all bytes. A peer that has gone away gives an error, never SIGPIPE.
bool send_all(Fd const& socket, std::string_view bytes);

enum class WaitResult {
    Ready,
    TimedOut,
    Woken,
    Failed,
};

// Waits until the socket is readable, the time-out passes or (when wake_fd is
// valid) the wake descriptor becomes readable.
WaitResult wait_readable(Fd const& socket, std::chrono::milliseconds timeout, Fd const* wake_fd = nullptr);

}
