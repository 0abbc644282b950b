/*
 * Wraps TCP calls on the loopback interface so that failures come back as values. A server goes
 * from listen_loopback() through wait_readable() to accept_connection(); a client goes from
 * connect_loopback() to send_all(). Each new descriptor goes straight into an Fd, so an early
 * return on a later error closes it.
 */
#include "desktop/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace desktop {

Fd& Fd::operator=(Fd&& other) noexcept
{
    // Without this check a self-move would close the descriptor and end up with -1.
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

int Fd::release()
{
    // The member is cleared before the number is handed out, so the destructor no longer closes
    // it; the caller must.
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Fd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::string errno_text(int error)
{
    char buffer[256];
    // The GNU variant returns a pointer that may or may not be the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

namespace {

sockaddr_in loopback_address(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

util::Expected<Fd, std::string> new_tcp_socket()
{
    Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return util::unexpected(errno_text(errno));
    return socket;
}

}

util::Expected<Fd, std::string> listen_loopback(std::uint16_t port)
{
    auto socket = new_tcp_socket();
    if (!socket)
        return socket;
    // Must be set before bind(), which is where the option takes effect.
    int on = 1;
    ::setsockopt(socket->get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    auto address = loopback_address(port);
    // The error text is built from errno before the Fd goes out of scope, as its close() could
    // overwrite the value.
    if (::bind(socket->get(), reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0)
        return util::unexpected(errno_text(errno));
    // With address reuse on, the bind can succeed beside a socket that only
    // bound the port; the listen is then the step that finds it taken.
    // A long backlog: a burst of connections waits there for the listener
    // instead of having its handshakes dropped and retried a second later.
    if (::listen(socket->get(), SOMAXCONN) != 0)
        return util::unexpected(errno_text(errno));
    return socket;
}

// Tells the caller which port the system picked after listen_loopback(0).
util::Expected<std::uint16_t, std::string> local_port(Fd const& socket)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return util::unexpected(errno_text(errno));
    return ntohs(address.sin_port);
}

util::Expected<Fd, std::string> connect_loopback(std::uint16_t port)
{
    auto socket = new_tcp_socket();
    if (!socket)
        return socket;
    auto address = loopback_address(port);
    int result;
    do {
        result = ::connect(socket->get(), reinterpret_cast<sockaddr const*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return util::unexpected(errno_text(errno));
    return socket;
}

util::Expected<Fd, std::string> accept_connection(Fd const& listener)
{
    int fd;
    do {
        fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return util::unexpected(errno_text(errno));
    return Fd(fd);
}

bool set_io_timeout(Fd const& socket, std::chrono::milliseconds timeout)
{
    // Splits the time into whole seconds and the rest in microseconds: 2500 ms gives 2 s and
    // 500000 us. A zero value means no time-out at all to the socket layer, not an immediate one.
    timeval value {};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0
        && ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0;
}

bool send_all(Fd const& socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        // send() may take only part of the bytes: if it takes 3 of the 5 in "show\n", the next
        // round sends the last 2. On a socket with a send time-out, an expired wait ends here as a
        // failure, possibly with some bytes already sent.
        auto written = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

WaitResult wait_readable(Fd const& socket, std::chrono::milliseconds timeout, Fd const* wake_fd)
{
    pollfd fds[2] {};
    fds[0].fd = socket.get();
    fds[0].events = POLLIN;
    nfds_t count = 1;
    if (wake_fd && wake_fd->valid()) {
        fds[1].fd = wake_fd->get();
        fds[1].events = POLLIN;
        count = 2;
    }
    // A fixed deadline, so that signals cannot stretch the wait: after an interruption 300 ms into
    // a 1000 ms wait, the next poll gets about 700 ms.
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Clamped at zero below, because poll() takes a negative time-out as waiting without end.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            left = std::chrono::milliseconds(0);
        int result = ::poll(fds, count, static_cast<int>(left.count()));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Failed;
        }
        if (result == 0)
            return WaitResult::TimedOut;
        // Checked before the socket, so a wake-up wins when both are ready. Any event counts,
        // including a hang-up when the other end of the wake descriptor is closed.
        if (count == 2 && fds[1].revents != 0)
            return WaitResult::Woken;
        if (fds[0].revents & POLLNVAL)
            return WaitResult::Failed;
        // Hang-up and socket errors also count as ready; the caller learns of them from its next
        // read or accept.
        return WaitResult::Ready;
    }
}

}
