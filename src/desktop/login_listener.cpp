/*
 * Waits on a loopback port for the browser to bring back a session token, and passes that token to
 * the App through a channel. start_login_listener binds the port, makes a stop pipe and a random
 * state, then starts a detached thread that owns the listening socket, the sender and the pipe's
 * read end. On that thread serve_loopback feeds each connection's bytes to SignInRequests, which
 * finds the end of the head, has it parsed and judged, and keeps the token once a request passes.
 * When serving ends, the loop sends the token if there is one, closes the queue and asks for a
 * repaint, except after a stop, when it just returns.
 */
#include "desktop/login_listener.h"

#include "desktop/login_request.h"
#include "desktop/loopback_server.h"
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

enum class HeadState {
    Incomplete,
    Complete,
    LineTooLong,
    HeadTooLong,
};

// Whether the bytes so far hold a whole request head (up to the blank line
// that ends it, whichever line end the client uses) within the size bounds.
HeadState head_state(std::string_view buffer, std::string& head)
{
    auto first_line_end = buffer.find('\n');
    // A line that has not ended yet is still measured, so a client that sends no line end is
    // refused from 8193 bytes on instead of being read further.
    if (first_line_end == std::string_view::npos)
        return buffer.size() > max_request_line ? HeadState::LineTooLong : HeadState::Incomplete;
    if (first_line_end > max_request_line)
        return HeadState::LineTooLong;
    // npos is the largest size value, so the minimum is whichever blank line comes first, or npos
    // when there is neither. For "GET / HTTP/1.1\r\n\r\n" the first search gives 14 and the second
    // npos, so the head is the first 14 bytes.
    auto end = std::min(buffer.find("\r\n\r\n"), buffer.find("\n\n"));
    if (end == std::string_view::npos)
        return buffer.size() > max_request_head ? HeadState::HeadTooLong : HeadState::Incomplete;
    if (end > max_request_head)
        return HeadState::HeadTooLong;
    head = std::string(buffer.substr(0, end));
    return HeadState::Complete;
}

// One object serves all connections of the attempt. It keeps nothing about a single connection,
// because received gets that connection's whole buffer from its start on each call.
class SignInRequests final : public ConnectionHandler {
public:
    SignInRequests(std::uint16_t port, std::string state)
        : m_port(port)
        , m_state(std::move(state))
    {
    }

    std::optional<std::string> token;

    Verdict received(std::string_view bytes, bool closed) override
    {
        auto& log = logging::logger(logging::oauth);
        auto const nothing_page = login_page(PageKind::NothingToDo);
        // Refusals leave the last flag false, so a stray or forged request does not end the
        // attempt and the real one can still arrive.
        auto refuse = [&](std::string_view status, std::string_view why, std::string_view extra = {}) {
            log.info("refused a sign-in request: {}", why);
            return Verdict { Verdict::Kind::Answer, http_response(status, nothing_page, extra), false };
        };
        std::string head_text;
        switch (head_state(bytes, head_text)) {
        case HeadState::Incomplete:
            // A peer that closes before its head is complete gets no answer.
            return { closed ? Verdict::Kind::Close : Verdict::Kind::NeedMore, {}, false };
        case HeadState::LineTooLong:
            return refuse("414 URI Too Long", "request line too long");
        case HeadState::HeadTooLong:
            return refuse("431 Request Header Fields Too Large", "request head too long");
        case HeadState::Complete:
            break;
        }
        auto head = parse_request_head(head_text);
        if (!head)
            return refuse("400 Bad Request", head.error());
        auto judged = judge_request(*head, m_port, m_state);
        switch (judged.verdict) {
        case RequestVerdict::WrongMethod:
            return refuse("405 Method Not Allowed", "method is not GET", "Allow: GET\r\n");
        case RequestVerdict::WrongHost:
            return refuse("403 Forbidden", "Host is not this listener");
        case RequestVerdict::NotNavigation:
            return refuse("403 Forbidden", "not a top-level navigation");
        case RequestVerdict::WrongState:
            return refuse("403 Forbidden", "state is not this attempt's");
        case RequestVerdict::BadToken:
            return refuse("400 Bad Request", "control character in the token");
        case RequestVerdict::NoToken:
            return { Verdict::Kind::Answer, http_response("200 OK", nothing_page), false };
        case RequestVerdict::Token:
            break;
        }
        // Logged before the answer: once the browser has its page, the
        // program may be on its way out, and the loggers with it.
        log.info("browser sign-in delivered a session token");
        // Set before the verdict is returned, since its last flag ends serve_loopback and the loop
        // then reads this field. The token is delivered even if sending the page fails.
        token = std::move(judged.token);
        return { Verdict::Kind::Answer, http_response("200 OK", login_page(PageKind::SignedIn)), true };
    }

private:
    std::uint16_t m_port;
    std::string m_state;
};

// The parameters are taken by value because the thread is detached and outlives its starter.
// Returning releases the listening socket and the sender.
void login_listener_loop(Fd listener, std::uint16_t port, std::string state, Sender<std::string> sender,
    RepaintRequest repaint, Fd stop, LoginListenerOptions options)
{
    util::set_thread_name("moravine-oauth");
    SignInRequests requests(port, std::move(state));
    ServeOptions serve;
    serve.per_connection = options.read_timeout;
    serve.until = Clock::now() + options.time_limit;
    serve.stop = &stop;
    // This comes to 24576 bytes. head_state already refuses an unfinished head above 16384, so the
    // client gets a 431 answer before the server's own bound would close the connection without
    // one.
    serve.max_request = max_request_head + max_request_line;
    auto end = serve_loopback(listener, requests, serve);
    // Stopped means the App dropped the attempt, possibly on its way out of
    // the program: end quietly, touching nothing that static destruction
    // may already have taken down (the loggers among them).
    if (end == ServeEnd::Stopped)
        return;
    auto& log = logging::logger(logging::oauth);
    if (end == ServeEnd::TimedOut)
        log.info("browser sign-in on port {} timed out", port);
    else if (end == ServeEnd::Failed)
        log.warn("browser sign-in listener failed: {}", errno_text(errno));
    if (requests.token)
        sender.send(std::move(*requests.token));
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
    // No byte is ever written to this pipe. Closing the write end makes poll report a hang-up on
    // the read end, which serve_loopback takes as the stop. O_CLOEXEC matters here: a child
    // process that inherited the write end would hold it open, and dropping the LoginListener
    // would no longer wake the thread.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return util::unexpected(errno_text(errno));
    Fd stop_read(ends[0]);
    Fd stop_write(ends[1]);
    auto [sender, receiver] = make_channel<std::string>();
    auto state = new_sign_in_state();
    try {
        // The state is copied, not moved, because the LoginListener built below needs it too.
        std::thread(login_listener_loop, std::move(*listener), *port, state, std::move(sender), std::move(repaint),
            std::move(stop_read), options)
            .detach();
    } catch (std::system_error const& error) {
        return util::unexpected(std::string(error.what()));
    }
    return LoginListener(*port, std::move(state), std::move(receiver), std::move(stop_write));
}

}
