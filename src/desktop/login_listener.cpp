#include "desktop/login_listener.h"

#include "desktop/login_request.h"
#include "log/log.h"
#include "util/thread_name.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

enum class ReadOutcome {
    Head,
    LineTooLong,
    HeadTooLong,
    Dropped,
    Stopped,
};

// Reads until the blank line that ends the request head, within the
// deadline and the size bounds. The head is returned without the blank line.
ReadOutcome read_head(Fd const& connection, Fd const& stop, Clock::time_point deadline, std::string& head)
{
    std::string buffer;
    char chunk[4096];
    for (;;) {
        auto first_line_end = buffer.find('\n');
        if (first_line_end == std::string::npos && buffer.size() > max_request_line)
            return ReadOutcome::LineTooLong;
        if (first_line_end != std::string::npos) {
            if (first_line_end > max_request_line)
                return ReadOutcome::LineTooLong;
            // The head ends at the first blank line, whichever line end the
            // client uses.
            auto crlf = buffer.find("\r\n\r\n");
            auto lf = buffer.find("\n\n");
            auto end = std::min(crlf, lf);
            if (end != std::string::npos) {
                if (end > max_request_head)
                    return ReadOutcome::HeadTooLong;
                head = buffer.substr(0, end);
                return ReadOutcome::Head;
            }
        }
        if (buffer.size() > max_request_head)
            return ReadOutcome::HeadTooLong;
        auto waited = wait_readable(connection, left_until(deadline), &stop);
        if (waited == WaitResult::Woken)
            return ReadOutcome::Stopped;
        if (waited != WaitResult::Ready)
            return ReadOutcome::Dropped;
        auto got = ::recv(connection.get(), chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return ReadOutcome::Dropped;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

// Closing a socket that still holds unread request bytes makes the system
// reset the connection, and a reset can destroy the answer before the browser
// has read it. So the answer is followed by a half-close and a short, bounded
// drain of whatever the client still sends.
void finish_answer(Fd const& connection, Fd const& stop, std::string_view response)
{
    if (!send_all(connection, response))
        return;
    ::shutdown(connection.get(), SHUT_WR);
    auto const deadline = Clock::now() + std::chrono::milliseconds(250);
    std::size_t drained = 0;
    char chunk[4096];
    while (drained < 65536 && wait_readable(connection, left_until(deadline), &stop) == WaitResult::Ready) {
        auto got = ::recv(connection.get(), chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        drained += static_cast<std::size_t>(got);
    }
}

struct Answer {
    std::optional<std::string> token;
    bool stopped { false };
};

Answer answer_connection(Fd const& connection, Fd const& stop, std::uint16_t port, std::chrono::milliseconds read_timeout)
{
    auto& log = logging::logger(logging::oauth);
    set_io_timeout(connection, read_timeout);
    std::string head_text;
    auto outcome = read_head(connection, stop, Clock::now() + read_timeout, head_text);
    auto const nothing_page = login_page(PageKind::NothingToDo);
    switch (outcome) {
    case ReadOutcome::Stopped:
        return { std::nullopt, true };
    case ReadOutcome::Dropped:
        return {};
    case ReadOutcome::LineTooLong:
        log.info("refused a sign-in request: request line too long");
        finish_answer(connection, stop, http_response("414 URI Too Long", nothing_page));
        return {};
    case ReadOutcome::HeadTooLong:
        log.info("refused a sign-in request: request head too long");
        finish_answer(connection, stop, http_response("431 Request Header Fields Too Large", nothing_page));
        return {};
    case ReadOutcome::Head:
        break;
    }
    auto head = parse_request_head(head_text);
    if (!head) {
        log.info("refused a sign-in request: {}", head.error());
        finish_answer(connection, stop, http_response("400 Bad Request", nothing_page));
        return {};
    }
    auto judged = judge_request(*head, port);
    switch (judged.verdict) {
    case RequestVerdict::WrongMethod:
        log.info("refused a sign-in request: method is not GET");
        finish_answer(connection, stop, http_response("405 Method Not Allowed", nothing_page, "Allow: GET\r\n"));
        return {};
    case RequestVerdict::WrongHost:
        log.info("refused a sign-in request: Host is not this listener");
        finish_answer(connection, stop, http_response("403 Forbidden", nothing_page));
        return {};
    case RequestVerdict::NoToken:
        finish_answer(connection, stop, http_response("200 OK", nothing_page));
        return {};
    case RequestVerdict::Token:
        break;
    }
    // Logged before the answer: once the browser has its page, the program
    // may be on its way out, and the loggers with it.
    log.info("browser sign-in delivered a session token");
    finish_answer(connection, stop, http_response("200 OK", login_page(PageKind::SignedIn)));
    return { std::move(judged.token), false };
}

void login_listener_loop(Fd listener, std::uint16_t port, Sender<std::string> sender, RepaintRequest repaint,
    Fd stop, LoginListenerOptions options)
{
    util::set_thread_name("moravine-oauth");
    auto& log = logging::logger(logging::oauth);
    auto const deadline = Clock::now() + options.time_limit;
    for (;;) {
        auto waited = wait_readable(listener, left_until(deadline), &stop);
        // Woken means the App dropped the attempt, possibly on its way out of
        // the program: end quietly, touching nothing that static destruction
        // may already have taken down (the loggers among them).
        if (waited == WaitResult::Woken)
            return;
        if (waited == WaitResult::TimedOut) {
            log.info("browser sign-in on port {} timed out", port);
            break;
        }
        if (waited == WaitResult::Failed) {
            log.warn("browser sign-in listener failed: {}", errno_text(errno));
            break;
        }
        auto connection = accept_connection(listener);
        if (!connection)
            continue;
        auto answer = answer_connection(*connection, stop, port, std::min(options.read_timeout, left_until(deadline)));
        if (answer.stopped)
            return;
        if (answer.token) {
            sender.send(std::move(*answer.token));
            break;
        }
    }
    // Leaving closes the port and the queue; the repaint lets the App notice
    // the token or the closed queue in its next frame.
    sender.reset();
    request_repaint(repaint);
}

}

util::Expected<LoginListener, std::string> start_login_listener(RepaintRequest repaint, LoginListenerOptions options)
{
    auto listener = listen_loopback(0);
    if (!listener)
        return util::unexpected(listener.error());
    auto port = local_port(*listener);
    if (!port)
        return util::unexpected(port.error());
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return util::unexpected(errno_text(errno));
    Fd stop_read(ends[0]);
    Fd stop_write(ends[1]);
    auto [sender, receiver] = make_channel<std::string>();
    try {
        std::thread(login_listener_loop, std::move(*listener), *port, std::move(sender), std::move(repaint),
            std::move(stop_read), options)
            .detach();
    } catch (std::system_error const& error) {
        return util::unexpected(std::string(error.what()));
    }
    return LoginListener(*port, std::move(receiver), std::move(stop_write));
}

}
