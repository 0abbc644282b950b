// The one translation unit that instantiates the Beast WebSocket stream.
// Keep everything else out of here: each change recompiles slowly.

#include "net/runtime.h"
#include "net/url.h"
#include "net/ws_transport.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <atomic>
#include <variant>

namespace net {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

std::string describe(error_code const& error)
{
    return error.message();
}

void configure(auto& ws)
{
    // The session keeps its own heartbeat and silence limit, so Beast's idle
    // pings and time-outs stay off once the handshake is done.
    websocket::stream_base::timeout timeouts {};
    // The handshake is bounded by the attempt's own deadline, which closes the socket when it
    // expires.
    timeouts.handshake_timeout = websocket::stream_base::none();
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws.set_option(timeouts);
    // Each text goes out as one frame instead of being split at the write buffer size.
    ws.auto_fragment(false);
    // The handshake is the protocol's own (host, upgrade, connection, key,
    // version) and nothing more: the token travels in the query alone.
    ws.read_message_max(max_incoming_message);
}

// An open WebSocket whose working parts live in a shared State. read, write_text and close copy
// that pointer and dispatch to the stream's strand, so they can be called from another thread and
// their handlers stay valid after the Connection is gone. Beast allows one read and one write at a
// time, so callers must wait for the callback before starting the next of the same kind.
template<typename Stream>
class Connection final : public WsConnection {
public:
    struct State {
        // Keeps the TLS context alive as long as the stream that uses it.
        template<typename... Args>
        explicit State(std::shared_ptr<void> context, Args&&... args)
            : keep_alive(std::move(context))
            , ws(std::forward<Args>(args)...)
        {
        }
        // Declared before ws because members are destroyed in reverse order: the stream goes
        // first, then its context. Null for a plain connection.
        std::shared_ptr<void> keep_alive;
        Stream ws;
        beast::flat_buffer buffer;
        // Set when close() starts the closing handshake; tells the destructor to wait instead of
        // cutting the socket.
        bool closing { false };
        // Set when the peer's Close frame arrived: the read that ends with
        // it may report the teardown's error instead of a clean close.
        bool close_received { false };
    };

    explicit Connection(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
        // The callback is stored inside the stream, so it takes a raw pointer: a shared one would
        // make State own itself and never be freed.
        auto* raw = m_state.get();
        m_state->ws.control_callback([raw](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::close)
                raw->close_received = true;
        });
    }

    ~Connection() override
    {
        // Pending operations hold the state; closing the socket makes them
        // finish with an error, after which the state goes away. A Close
        // frame on its way gets a moment to leave first.
        auto state = m_state;
        asio::dispatch(state->ws.get_executor(), [state] {
            if (!state->closing) {
                shut(*state);
                return;
            }
            // The timer is a fallback for a peer that does not answer the Close frame. If
            // async_close ended earlier, the socket is already closed and the second shut has
            // nothing left to do.
            auto timer = std::make_shared<asio::steady_timer>(state->ws.get_executor(), std::chrono::seconds(2));
            timer->async_wait([state, timer](error_code) { shut(*state); });
        });
    }

    // Ends the TCP connection without a Close frame. Errors are dropped, as the socket may already
    // be closed.
    static void shut(State& state)
    {
        error_code ignored;
        beast::get_lowest_layer(state.ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(state.ws).socket().close(ignored);
    }

    void read(ReadCallback callback) override
    {
        auto state = m_state;
        asio::dispatch(state->ws.get_executor(), [state, callback = std::move(callback)]() mutable {
            state->buffer.clear();
            state->ws.async_read(state->buffer, [state, callback = std::move(callback)](error_code error, std::size_t) {
                // An orderly end, a bare end of stream and any error after the peer's Close frame
                // are reported as a Closed frame, not as a failure. For example, a reset that
                // follows the Close frame arrives as Closed, while a reset without one reaches the
                // caller as an error.
                if (error == websocket::error::closed || error == asio::error::eof || (error && state->close_received)) {
                    callback(WsFrame { FrameKind::Closed, {} });
                    return;
                }
                if (error) {
                    callback(util::unexpected(describe(error)));
                    return;
                }
                WsFrame frame;
                frame.kind = state->ws.got_text() ? FrameKind::Text : FrameKind::Binary;
                frame.payload = beast::buffers_to_string(state->buffer.data());
                state->buffer.clear();
                callback(std::move(frame));
            });
        });
    }

    void write_text(std::string text, WriteCallback callback) override
    {
        auto state = m_state;
        // async_write does not copy the text, so the handler shares ownership until the write
        // ends. The string sits on the heap because moving a short string into the lambda would
        // move its bytes too.
        asio::dispatch(state->ws.get_executor(), [state, text = std::make_shared<std::string>(std::move(text)), callback = std::move(callback)]() mutable {
            state->ws.text(true);
            state->ws.async_write(asio::buffer(*text), [state, text, callback = std::move(callback)](error_code error, std::size_t) {
                if (error)
                    callback(util::unexpected(describe(error)));
                else
                    callback({});
            });
        });
    }

    void close() override
    {
        auto state = m_state;
        asio::dispatch(state->ws.get_executor(), [state] {
            if (!state->ws.is_open())
                return;
            state->closing = true;
            state->ws.async_close(websocket::close_reason {}, [state](error_code) { shut(*state); });
        });
    }

private:
    std::shared_ptr<State> m_state;
};

// One connection attempt: resolve, connect, TLS, handshake, all under one
// deadline. Runs on its own strand.
class Attempt : public std::enable_shared_from_this<Attempt> {
public:
    Attempt(asio::any_io_executor executor, Url url, TlsSettings const& tls, ConnectCallback callback)
        : m_strand(asio::make_strand(executor))
        , m_resolver(m_strand)
        , m_deadline(m_strand)
        , m_url(std::move(url))
        , m_tls(tls)
        , m_callback(std::move(callback))
    {
    }

    // Each pending handler holds self, which is what keeps the attempt alive: connect() lets go of
    // its pointer right after this call. The steps are on_resolved, on_connected and on_upgraded,
    // each passing through check first, and finish ends the chain with the callback.
    void start(std::chrono::milliseconds timeout)
    {
        auto self = shared_from_this();
        asio::dispatch(m_strand, [self, timeout] {
            self->m_deadline.expires_after(timeout);
            // A cancelled wait reports an error, so on_deadline runs only on a real expiry.
            self->m_deadline.async_wait([self](error_code error) {
                if (!error)
                    self->on_deadline();
            });
            if (self->m_url.scheme == "wss") {
                if (auto failure = self->make_tls_stream()) {
                    self->finish(util::unexpected(ConnectFailure { ConnectFailure::Kind::Failed, *failure }));
                    return;
                }
            } else {
                self->m_stream.template emplace<PlainState>(std::make_shared<Connection<PlainStream>::State>(nullptr, self->m_strand));
            }
            self->m_resolver.async_resolve(self->m_url.host, std::to_string(self->m_url.port),
                [self](error_code error, tcp::resolver::results_type results) { self->on_resolved(error, std::move(results)); });
        });
    }

private:
    using PlainState = std::shared_ptr<Connection<PlainStream>::State>;
    using TlsState = std::shared_ptr<Connection<TlsStream>::State>;

    // Returns a failure text, or nothing on success. m_stream is filled only at the end, so a
    // failure leaves it empty.
    std::optional<std::string> make_tls_stream()
    {
        auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
        error_code error;
        SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
        // The roots are read again for every attempt, so a changed store is
        // picked up without a restart.
        if (m_tls.ca_file)
            context->load_verify_file(*m_tls.ca_file, error);
        else
            context->set_default_verify_paths(error);
        if (error)
            return "the root certificates could not be read: " + describe(error);
        // The stream copies its settings from the context when it is created, so the version limit
        // and the verify mode must be set before that. Without verify_peer the client would carry
        // on after a failed certificate check.
        context->set_verify_mode(ssl::verify_peer);
        auto state = std::make_shared<Connection<TlsStream>::State>(context, m_strand, *context);
        auto& tls_stream = state->ws.next_layer();
        // A trusted chain alone proves nothing about whose certificate it is; this also requires
        // it to name the host being dialled.
        tls_stream.set_verify_callback(ssl::host_name_verification(m_url.host));
        // Server names are host names: an address literal is not sent.
        error_code not_an_address;
        asio::ip::make_address(m_url.host, not_an_address);
        if (not_an_address && !SSL_set_tlsext_host_name(tls_stream.native_handle(), m_url.host.c_str()))
            return "the server name could not be set";
        m_stream = state;
        return std::nullopt;
    }

    // Gives the TCP layer of whichever stream is held. It aborts while none is, so on_deadline
    // tests for that first.
    auto& lowest()
    {
        return std::visit([](auto& state) -> beast::tcp_stream& {
            if constexpr (std::is_same_v<std::decay_t<decltype(state)>, std::monostate>)
                std::abort();
            else
                return beast::get_lowest_layer(state->ws);
        },
            m_stream);
    }

    // Does not finish the attempt itself. Cancelling the resolver and closing the socket make the
    // pending step complete, and its check then reports the timeout, so the callback has one path.
    void on_deadline()
    {
        if (m_done)
            return;
        m_timed_out = true;
        m_resolver.cancel();
        if (!std::holds_alternative<std::monostate>(m_stream)) {
            error_code ignored;
            lowest().socket().close(ignored);
        }
    }

    // Gate at the start of every step's handler: true means the next step may begin, false that
    // the result was already delivered, here or earlier.
    bool check(error_code const& error)
    {
        if (m_done)
            return false;
        // Tested before error: steps cut short by the deadline report a cancellation, and a step
        // that succeeded just as time ran out must not go on with a closed socket.
        if (m_timed_out) {
            finish(util::unexpected(ConnectFailure { ConnectFailure::Kind::TimedOut, "connecting timed out" }));
            return false;
        }
        if (error) {
            finish(util::unexpected(ConnectFailure { ConnectFailure::Kind::Failed, describe(error) }));
            return false;
        }
        return true;
    }

    void on_resolved(error_code error, tcp::resolver::results_type results)
    {
        if (!check(error))
            return;
        auto self = shared_from_this();
        lowest().async_connect(results, [self](error_code error, tcp::endpoint const&) { self->on_connected(error); });
    }

    void on_connected(error_code error)
    {
        if (!check(error))
            return;
        auto self = shared_from_this();
        if (auto* tls = std::get_if<TlsState>(&m_stream)) {
            (*tls)->ws.next_layer().async_handshake(ssl::stream_base::client, [self](error_code error) {
                if (self->check(error))
                    self->upgrade();
            });
            return;
        }
        upgrade();
    }

    void upgrade()
    {
        auto self = shared_from_this();
        std::visit([&](auto& state) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(state)>, std::monostate>) {
                configure(state->ws);
                state->ws.async_handshake(m_url.host_header(), m_url.target, [self](error_code error) { self->on_upgraded(error); });
            }
        },
            m_stream);
    }

    void on_upgraded(error_code error)
    {
        if (!check(error))
            return;
        // The connection shares the state, so the stream survives when the attempt is released.
        std::unique_ptr<WsConnection> connection = std::visit([](auto& state) -> std::unique_ptr<WsConnection> {
            using T = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<T, PlainState>)
                return std::make_unique<Connection<PlainStream>>(state);
            else if constexpr (std::is_same_v<T, TlsState>)
                return std::make_unique<Connection<TlsStream>>(state);
            else
                return nullptr;
        },
            m_stream);
        finish(std::move(connection));
    }

    void finish(util::Expected<std::unique_ptr<WsConnection>, ConnectFailure> result)
    {
        // Cancelling cannot recall a deadline handler that is already queued; m_done makes it
        // return without touching the socket now owned by the connection.
        m_done = true;
        m_deadline.cancel();
        auto callback = std::move(m_callback);
        callback(std::move(result));
    }

    // Declared first because the resolver and the timer are constructed from it. The steps run on
    // it one at a time, so the flags below need no lock.
    asio::strand<asio::any_io_executor> m_strand;
    tcp::resolver m_resolver;
    asio::steady_timer m_deadline;
    Url m_url;
    TlsSettings m_tls;
    ConnectCallback m_callback;
    std::variant<std::monostate, PlainState, TlsState> m_stream;
    bool m_timed_out { false };
    bool m_done { false };
};

class BeastConnector final : public WsConnector {
public:
    BeastConnector(Runtime& runtime, TlsSettings tls)
        : m_executor(runtime.executor())
        , m_tls(std::move(tls))
    {
    }

    void connect(std::string text, std::chrono::milliseconds timeout, ConnectCallback callback) override
    {
        auto url = parse_url(text);
        // The address holds the session token, so it never goes into a
        // message.
        if (!url || (url->scheme != "ws" && url->scheme != "wss")) {
            // Posted so that a refused address does not call back from inside connect().
            asio::post(m_executor, [callback = std::move(callback)] {
                callback(util::unexpected(ConnectFailure { ConnectFailure::Kind::Failed, "the live-session address is not a ws:// or wss:// address" }));
            });
            return;
        }
        auto attempt = std::make_shared<Attempt>(m_executor, std::move(*url), m_tls, std::move(callback));
        attempt->start(timeout);
    }

private:
    asio::any_io_executor m_executor;
    TlsSettings m_tls;
};

}

std::shared_ptr<WsConnector> make_beast_connector(Runtime& runtime, TlsSettings tls)
{
    return std::make_shared<BeastConnector>(runtime, std::move(tls));
}

}
