#include "net/session.h"

#include "log/escape.h"
#include "log/log.h"
#include "net/url.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>
#include <mutex>
#include <random>
#include <vector>

namespace net {

namespace asio = boost::asio;
using Strand = asio::strand<asio::any_io_executor>;

std::string websocket_url(std::string_view base_url, std::string_view token)
{
    std::string origin;
    if (base_url.starts_with("https://"))
        origin = "wss://" + std::string(base_url.substr(8));
    else if (base_url.starts_with("http://"))
        origin = "ws://" + std::string(base_url.substr(7));
    else
        origin = std::string(base_url);
    return origin + "/ws?token=" + percent_encode(token);
}

std::string frame_excerpt(std::string_view frame)
{
    if (frame.size() <= logged_frame_prefix)
        return logging::escape_controls(frame);
    auto cut = logged_frame_prefix;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(frame[cut]) & 0xC0) == 0x80)
        --cut;
    return logging::escape_controls(frame.substr(0, cut)) + "…";
}

std::chrono::milliseconds pause_after(std::uint32_t attempts, Timings const& timings)
{
    if (attempts == 0)
        return timings.pause_unit;
    return timings.pause_unit * std::min(attempts, timings.pause_steps);
}

namespace {

// Awaits a callback-style operation on the strand: `start` receives the
// function to call with the result, from any thread.
//
// This is deliberately not a coroutine itself, and callers build `start` as a
// named local: g++ 12 destroys lambda temporaries of a co_await expression
// twice when they are handed on through another coroutine's parameters.
template<typename Result, typename Start>
asio::awaitable<Result> on_strand(Strand strand, Start start)
{
    return asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(
        [strand, start = std::move(start)](auto handler) mutable {
            auto holder = std::make_shared<decltype(handler)>(std::move(handler));
            start([strand, holder](Result result) {
                asio::post(strand, [holder, result = std::move(result)]() mutable { (*holder)(std::move(result)); });
            });
        },
        asio::use_awaitable);
}

// After a write on a live connection fails, how long the read gets to tell
// how the connection ended (the server's Close frame, a reset).
constexpr std::chrono::milliseconds ended_read_wait { 1000 };

enum class Source {
    Frame,
    Outgoing,
    Tick,
};

// Why a live connection ended, or that the task must end.
struct Ending {
    enum class Kind {
        Lost,
        SignedOut,
    };
    Kind kind;
    std::string reason;
};

// Frames read ahead of the session's strand, for one connection. The read
// goes on from its own completion while the session is busy, so frames that
// arrive together reach the strand with one wake-up and leave as one batch
// of events with one repaint request; a frame that arrives alone still goes
// on at once. Reading pauses when this many wait, until the strand took
// them.
constexpr std::size_t read_ahead = 64;

using ReadResult = util::Expected<WsFrame, std::string>;

struct Inbox {
    std::mutex mutex;
    std::vector<ReadResult> frames;
    // A wake-up of the strand is on its way.
    bool posted { false };
    // The read stopped because `read_ahead` frames wait.
    bool paused { false };
    // An error or the connection's end is among the frames: nothing more
    // is read.
    bool ended { false };
};

class SessionTask : public std::enable_shared_from_this<SessionTask> {
public:
    SessionTask(Strand strand, SessionParams params)
        : m_strand(strand)
        , m_params(std::move(params))
        , m_wake(strand)
        , m_ticker(strand)
        , m_pause(strand)
        , m_random(std::random_device {}())
    {
    }

    asio::awaitable<void> run()
    {
        watch_for_close();
        auto const url = websocket_url(m_params.base_url, m_params.token);
        std::uint32_t attempts = 0;
        for (;;) {
            if (signed_out())
                co_return;
            post(event::Connecting {});
            auto connector = m_params.connector;
            auto timeout = m_params.timings.connect_timeout;
            auto start_attempt = [connector, url, timeout](auto done) { connector->connect(url, timeout, std::move(done)); };
            auto attempt = co_await on_strand<util::Expected<std::unique_ptr<WsConnection>, ConnectFailure>>(m_strand, std::move(start_attempt));
            if (signed_out())
                co_return;
            if (!attempt) {
                post(event::Disconnected { attempt.error().message });
                if (!co_await pause(attempts))
                    co_return;
                continue;
            }
            m_connection = std::move(*attempt);
            ++m_connection_id;
            post(event::Connected {});

            // A service that accepts the connection and then drops it at once
            // must not get a tight reconnect loop: a failed opening message
            // counts as a failed attempt, with its pause.
            if (auto opened = co_await send_opening_messages(); !opened) {
                post(event::Disconnected { opened.error() });
                bool go_on = co_await pause(attempts);
                m_connection.reset();
                if (!go_on)
                    co_return;
                continue;
            }
            // The count of failures in a row starts again once the session is
            // usable, not merely open, so that a service that accepts and
            // then refuses every Join sees the pauses grow.
            attempts = 0;

            auto ending = co_await live();
            if (ending.kind == Ending::Kind::SignedOut) {
                // What was queued before the sign-out still leaves (a call's
                // hang-up tells the peer at once), but only within a short
                // bound. A write still hanging when it passes is not followed
                // by a Close frame: the connection is simply dropped.
                if (co_await send_what_is_left())
                    m_connection->close();
                m_connection.reset();
                co_return;
            }
            post(event::Disconnected { ending.reason });
            bool go_on = co_await pause(attempts);
            m_ticker.cancel();
            m_connection.reset();
            if (!go_on)
                co_return;
        }
    }

private:
    bool signed_out() const { return m_params.outgoing.is_closed(); }

    void post(NetEvent event)
    {
        // Nothing of a session that was closed reaches the App any more.
        if (!signed_out())
            m_params.events.post(std::move(event));
    }

    void post_all(std::vector<NetEvent> events)
    {
        if (!signed_out())
            m_params.events.post_all(std::move(events));
    }

    void wake() { m_wake.cancel(); }

    // Posts a piece of work onto the strand, if the task still exists. The
    // callback may be kept by objects that outlive the run time (the Retry
    // signal, the outgoing queue), so it holds nothing of asio: only a weak
    // reference to the task, which owns the strand.
    template<typename F>
    std::function<void()> on_strand_later(F f)
    {
        return [weak = weak_from_this(), f = std::move(f)]() mutable {
            auto self = weak.lock();
            if (!self)
                return;
            asio::post(self->m_strand, [weak, f]() mutable {
                if (auto self = weak.lock())
                    f(*self);
            });
        };
    }

    void watch_for_close()
    {
        m_params.outgoing.notify_when_closed(on_strand_later([](SessionTask& self) { self.wake(); }));
    }

    asio::awaitable<void> wait_for_wake()
    {
        m_wake.expires_at(asio::steady_timer::time_point::max());
        boost::system::error_code ignored;
        co_await m_wake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }

    asio::awaitable<util::Expected<void, std::string>> send(protocol::ClientMessage const& message)
    {
        auto text = protocol::serialize(message);
        if (!text)
            co_return util::unexpected(text.error().message);
        auto* connection = m_connection.get();
        auto start_write = [connection, text = std::move(*text)](auto done) mutable { connection->write_text(std::move(text), std::move(done)); };
        co_return co_await on_strand<util::Expected<void, std::string>>(m_strand, std::move(start_write));
    }

    // Sends the messages left in the closed outgoing queue, in order, until
    // the queue is empty, a write fails or the sign-out bound passes. True
    // when no write is left outstanding.
    asio::awaitable<bool> send_what_is_left()
    {
        auto expired = std::make_shared<bool>(false);
        m_pause.expires_after(m_params.timings.sign_out_flush);
        m_pause.async_wait([weak = weak_from_this(), expired](boost::system::error_code error) {
            auto self = weak.lock();
            if (!self || error)
                return;
            *expired = true;
            self->wake();
        });
        bool settled = true;
        while (!*expired) {
            auto message = m_params.outgoing.try_receive();
            if (!message)
                break;
            auto text = protocol::serialize(*message);
            if (!text)
                continue;
            // Flags shared with the callback, which may come after this
            // frame is gone.
            auto written = std::make_shared<std::optional<bool>>();
            m_connection->write_text(std::move(*text), [weak = weak_from_this(), written](util::Expected<void, std::string> result) {
                auto task = weak.lock();
                if (!task)
                    return;
                asio::post(task->m_strand, [weak, written, ok = result.has_value()] {
                    if (auto self = weak.lock()) {
                        *written = ok;
                        self->wake();
                    }
                });
            });
            while (!*written && !*expired)
                co_await wait_for_wake();
            if (!*written) {
                settled = false;
                break;
            }
            if (!**written)
                break;
        }
        m_pause.cancel();
        co_return settled;
    }

    asio::awaitable<util::Expected<void, std::string>> send_opening_messages()
    {
        protocol::ClientMessage join = protocol::client::Join { m_params.name };
        if (auto joined = co_await send(join); !joined)
            co_return joined;
        if (auto call_id = m_params.call_hooks->active_call_id()) {
            protocol::ClientMessage resume = protocol::client::CallResume { *call_id };
            if (auto resumed = co_await send(resume); !resumed)
                co_return resumed;
            m_params.call_hooks->notify_socket_back();
        }
        co_return util::Expected<void, std::string> {};
    }

    // Starts the read of the connection's next frame; each completed read
    // starts the next one itself (see Inbox).
    void arm_read() { read_next(weak_from_this(), m_connection, m_inbox); }

    static void read_next(std::weak_ptr<SessionTask> weak, std::weak_ptr<WsConnection> connection, std::shared_ptr<Inbox> inbox)
    {
        auto open = connection.lock();
        if (!open)
            return;
        open->read([weak, connection, inbox](ReadResult result) mutable {
            bool ended = !result || result->kind == FrameKind::Closed;
            bool wake = false;
            bool more = false;
            {
                std::lock_guard lock(inbox->mutex);
                inbox->frames.push_back(std::move(result));
                inbox->ended = inbox->ended || ended;
                wake = !std::exchange(inbox->posted, true);
                more = !ended && inbox->frames.size() < read_ahead;
                inbox->paused = !ended && !more;
            }
            if (wake) {
                if (auto task = weak.lock()) {
                    asio::post(task->m_strand, [weak, inbox] {
                        auto self = weak.lock();
                        if (!self || self->m_inbox != inbox)
                            return;
                        self->m_frames_ready = true;
                        self->wake();
                    });
                }
            }
            if (more)
                read_next(std::move(weak), std::move(connection), std::move(inbox));
        });
    }

    // The frames read since the last call, in order; restarts a read that
    // paused for them.
    std::vector<ReadResult> take_frames()
    {
        std::vector<ReadResult> frames;
        bool resume = false;
        {
            std::lock_guard lock(m_inbox->mutex);
            frames.swap(m_inbox->frames);
            m_inbox->posted = false;
            resume = std::exchange(m_inbox->paused, false);
        }
        m_frames_ready = false;
        if (resume)
            arm_read();
        return frames;
    }

    bool frames_end_connection()
    {
        std::lock_guard lock(m_inbox->mutex);
        return m_inbox->ended;
    }

    void arm_outgoing()
    {
        m_params.outgoing.notify_when_ready(on_strand_later([](SessionTask& self) {
            self.m_outgoing_ready = true;
            self.wake();
        }));
    }

    void arm_tick()
    {
        m_next_tick += m_params.timings.heartbeat;
        m_ticker.expires_at(m_next_tick);
        auto id = m_connection_id;
        m_ticker.async_wait([weak = weak_from_this(), id](boost::system::error_code error) {
            auto self = weak.lock();
            if (error || !self || id != self->m_connection_id)
                return;
            self->m_tick = true;
            self->wake();
        });
    }

    auto now() const { return m_params.clock->now(); }

    asio::awaitable<Ending> live()
    {
        m_inbox = std::make_shared<Inbox>();
        m_frames_ready = false;
        m_outgoing_ready = false;
        m_tick = false;
        m_next_tick = asio::steady_timer::clock_type::now();
        m_last_received = now();
        arm_read();
        arm_outgoing();
        arm_tick();
        for (;;) {
            if (signed_out())
                co_return Ending { Ending::Kind::SignedOut, {} };
            std::array<Source, 3> ready {};
            std::size_t count = 0;
            if (m_frames_ready)
                ready[count++] = Source::Frame;
            if (m_outgoing_ready)
                ready[count++] = Source::Outgoing;
            if (m_tick)
                ready[count++] = Source::Tick;
            if (count == 0) {
                co_await wait_for_wake();
                continue;
            }
            // Every source gets its turn: a flood of frames cannot hold back
            // the outgoing messages or the heartbeat. A read that found the
            // connection ended goes first, though: nothing sent now could
            // arrive, and its reason is the one to tell.
            bool ended = m_frames_ready && frames_end_connection();
            auto chosen = ended ? Source::Frame : ready[std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random)];
            switch (chosen) {
            case Source::Frame: {
                m_last_received = now();
                std::vector<NetEvent> events;
                for (auto& frame : take_frames()) {
                    if (!frame || frame->kind == FrameKind::Closed) {
                        // What came before the end still reaches the App.
                        post_all(std::move(events));
                        if (!frame)
                            co_return Ending { Ending::Kind::Lost, std::move(frame.error()) };
                        co_return Ending { Ending::Kind::Lost, "closed by server" };
                    }
                    if (frame->kind == FrameKind::Text)
                        deliver(frame->payload, events);
                }
                post_all(std::move(events));
                break;
            }
            case Source::Outgoing: {
                m_outgoing_ready = false;
                if (signed_out())
                    co_return Ending { Ending::Kind::SignedOut, {} };
                if (auto message = m_params.outgoing.try_receive()) {
                    if (auto sent = co_await send(*message); !sent) {
                        auto reason = co_await reason_after_failed_write(std::move(sent.error()));
                        co_return Ending { Ending::Kind::Lost, std::move(reason) };
                    }
                }
                arm_outgoing();
                break;
            }
            case Source::Tick: {
                m_tick = false;
                if (now() - m_last_received > m_params.timings.silence_limit)
                    co_return Ending { Ending::Kind::Lost, "no answer from the server" };
                protocol::ClientMessage ping = protocol::client::Ping {};
                if (auto sent = co_await send(ping); !sent) {
                    auto reason = co_await reason_after_failed_write(std::move(sent.error()));
                    co_return Ending { Ending::Kind::Lost, std::move(reason) };
                }
                arm_tick();
                break;
            }
            }
        }
    }

    // A write fails when the connection ends under it, often before the
    // read that sees the end: the transport cancels the write when the
    // server's Close frame comes in. The read then tells how the connection
    // ended, and that is the reason to give; frames that came before the
    // end are still delivered. Without an end from the read within a short
    // bound, the write's own reason stands.
    asio::awaitable<std::string> reason_after_failed_write(std::string write_error)
    {
        auto expired = std::make_shared<bool>(false);
        m_pause.expires_after(ended_read_wait);
        m_pause.async_wait([weak = weak_from_this(), expired](boost::system::error_code error) {
            auto self = weak.lock();
            if (!self || error)
                return;
            *expired = true;
            self->wake();
        });
        std::string reason = std::move(write_error);
        bool ended = false;
        while (!ended) {
            if (m_frames_ready) {
                std::vector<NetEvent> events;
                for (auto& frame : take_frames()) {
                    if (!frame) {
                        reason = std::move(frame.error());
                        ended = true;
                        break;
                    }
                    if (frame->kind == FrameKind::Closed) {
                        reason = "closed by server";
                        ended = true;
                        break;
                    }
                    m_last_received = now();
                    if (frame->kind == FrameKind::Text)
                        deliver(frame->payload, events);
                }
                post_all(std::move(events));
                continue;
            }
            if (*expired || signed_out())
                break;
            co_await wait_for_wake();
        }
        m_pause.cancel();
        co_return reason;
    }

    void deliver(std::string const& text, std::vector<NetEvent>& events)
    {
        auto message = protocol::deserialize(text);
        if (!message) {
            // The frame may be a private message: only its beginning goes
            // into the log.
            logging::logger(logging::net).warn("unparsed server message: {}: {}", message.error().message, frame_excerpt(text));
            return;
        }
        m_params.call_hooks->route_server_message(*message);
        events.push_back(event::ServerMessage { std::make_unique<protocol::ServerMessage>(std::move(*message)) });
    }

    // The pause after a failure. Returns false when the task must end
    // because the user signed out meanwhile.
    asio::awaitable<bool> pause(std::uint32_t& attempts)
    {
        ++attempts;
        // Both flags outlive this frame: a wait that finishes late only sets
        // a flag nobody reads any more.
        auto timer_done = std::make_shared<bool>(false);
        auto woken = std::make_shared<bool>(false);
        m_pause.expires_after(pause_after(attempts, m_params.timings));
        m_pause.async_wait([weak = weak_from_this(), timer_done](boost::system::error_code error) {
            auto self = weak.lock();
            if (!self || error)
                return;
            *timer_done = true;
            self->wake();
        });
        m_params.reconnect->wait(on_strand_later([woken](SessionTask& self) {
            *woken = true;
            self.wake();
        }));
        while (!*timer_done && !*woken && !signed_out())
            co_await wait_for_wake();
        m_params.reconnect->cancel_wait();
        m_pause.cancel();
        if (*woken)
            attempts = 0;
        co_return !signed_out();
    }

    Strand m_strand;
    SessionParams m_params;
    asio::steady_timer m_wake;
    asio::steady_timer m_ticker;
    asio::steady_timer m_pause;
    std::minstd_rand m_random;

    // Shared only with the reads it started, which go on from their own
    // completions while it lives.
    std::shared_ptr<WsConnection> m_connection;
    std::uint64_t m_connection_id { 0 };
    std::shared_ptr<Inbox> m_inbox;
    bool m_frames_ready { false };
    bool m_outgoing_ready { false };
    bool m_tick { false };
    asio::steady_timer::time_point m_next_tick;
    std::chrono::nanoseconds m_last_received {};
};

}

void spawn_session(asio::any_io_executor executor, SessionParams params)
{
    auto strand = asio::make_strand(executor);
    auto task = std::make_shared<SessionTask>(strand, std::move(params));
    asio::co_spawn(strand, [task]() -> asio::awaitable<void> { co_await task->run(); }, asio::detached);
}

}
