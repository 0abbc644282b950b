#include "desktop/loopback_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <vector>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

// How long an answered connection is drained, and how much of it.
constexpr std::chrono::milliseconds drain_time { 250 };
constexpr std::size_t drain_bytes = 65536;

struct Connection {
    Fd fd;
    Clock::time_point deadline;
    std::string received;
    // After the answer: what is still read (and dropped) before the close.
    bool draining { false };
    std::size_t drained { 0 };
};

bool set_nonblocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Closing a socket that still holds unread request bytes makes the system
// reset the connection, and a reset can destroy the answer before the peer
// has read it. So an answer is followed by a half-close and a short, bounded
// drain of whatever the peer still sends.
void start_answer(Connection& connection, std::string_view answer)
{
    if (!send_all(connection.fd, answer)) {
        connection.fd.reset();
        return;
    }
    ::shutdown(connection.fd.get(), SHUT_WR);
    connection.draining = true;
    connection.received.clear();
    connection.deadline = Clock::now() + drain_time;
}

// The last answer is drained right away: nothing is served after it.
void finish_last(Connection& connection, Fd const* stop)
{
    auto const deadline = Clock::now() + drain_time;
    char chunk[4096];
    while (connection.fd.valid() && connection.drained < drain_bytes) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || wait_readable(connection.fd, left, stop) != WaitResult::Ready)
            break;
        auto got = ::recv(connection.fd.get(), chunk, sizeof chunk, 0);
        if (got <= 0 && !(got < 0 && (errno == EINTR || errno == EAGAIN)))
            break;
        if (got > 0)
            connection.drained += static_cast<std::size_t>(got);
    }
}

enum class Step {
    Open,
    Closed,
    Last,
};

// Reads what the connection has and lets the handler judge it.
Step read_from(Connection& connection, ConnectionHandler& handler, std::size_t max_request)
{
    char chunk[4096];
    auto got = ::recv(connection.fd.get(), chunk, sizeof chunk, 0);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN ? Step::Open : Step::Closed;
    if (connection.draining) {
        connection.drained += static_cast<std::size_t>(got);
        return got == 0 || connection.drained >= drain_bytes ? Step::Closed : Step::Open;
    }
    bool closed = got == 0;
    connection.received.append(chunk, static_cast<std::size_t>(got));
    auto verdict = handler.received(connection.received, closed);
    switch (verdict.kind) {
    case Verdict::Kind::NeedMore:
        return closed || connection.received.size() > max_request ? Step::Closed : Step::Open;
    case Verdict::Kind::Close:
        return Step::Closed;
    case Verdict::Kind::Answer:
        start_answer(connection, verdict.answer);
        if (!connection.fd.valid())
            return verdict.last ? Step::Last : Step::Closed;
        return verdict.last ? Step::Last : Step::Open;
    }
    return Step::Closed;
}

}

ServeEnd serve_loopback(Fd const& listener, ConnectionHandler& handler, ServeOptions const& options)
{
    if (!set_nonblocking(listener.get()))
        return ServeEnd::Failed;
    std::list<Connection> connections;
    std::vector<pollfd> fds;
    for (;;) {
        auto now = Clock::now();
        if (options.until && now >= *options.until)
            return ServeEnd::TimedOut;
        // Connections past their deadline go without an answer.
        connections.remove_if([&](Connection const& c) { return !c.fd.valid() || c.deadline <= now; });

        auto next = options.until.value_or(now + std::chrono::hours(24));
        fds.clear();
        fds.push_back({ listener.get(), POLLIN, 0 });
        bool const with_stop = options.stop && options.stop->valid();
        if (with_stop)
            fds.push_back({ options.stop->get(), POLLIN, 0 });
        std::size_t const first_connection = fds.size();
        for (auto const& c : connections) {
            fds.push_back({ c.fd.get(), POLLIN, 0 });
            next = std::min(next, c.deadline);
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1);
        int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return ServeEnd::Failed;
        }
        if (with_stop && fds[1].revents != 0)
            return ServeEnd::Stopped;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return ServeEnd::Failed;

        // The connections first, in the order they came, so that one that
        // is done is never pushed out by new ones.
        std::size_t index = first_connection;
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            if (fds[index].revents == 0) {
                ++it;
                continue;
            }
            auto step = read_from(*it, handler, options.max_request);
            if (step == Step::Last) {
                finish_last(*it, options.stop);
                return ServeEnd::Finished;
            }
            if (step == Step::Closed)
                it = connections.erase(it);
            else
                ++it;
        }

        if (fds[0].revents & POLLIN) {
            // Everything waiting in the backlog, so that a flood is taken in
            // at once instead of one connection a turn.
            for (;;) {
                int fd = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) {
                    if (errno == EINTR)
                        continue;
                    // Errors such as running out of descriptors persist for
                    // a while; a short pause keeps the loop from spinning.
                    if (errno != EAGAIN && errno != EWOULDBLOCK)
                        ::poll(nullptr, 0, 50);
                    break;
                }
                auto accepted = std::optional<Fd>(Fd(fd));
                if (!handler.accepted())
                    return ServeEnd::Finished;
                if (connections.size() >= options.max_connections)
                    connections.pop_front();
                connections.push_back({ std::move(*accepted), Clock::now() + options.per_connection, {}, false, 0 });
            }
        }
    }
}

}
