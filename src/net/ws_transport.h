#pragma once

// The WebSocket transport of the live session, reduced to whole text frames.
//
// The session logic talks to this interface only; the real implementation
// over Boost.Beast lives in one translation unit (ws_beast.cpp), because the
// stream templates are expensive to compile, and tests drive the session with
// an in-memory transport instead. Every callback may run on any thread of the
// run time; the caller moves the result to its own strand.

#include "util/expected.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {

class Runtime;

enum class FrameKind {
    Text,
    // Binary frames are handed up so that the session can drop them on
    // purpose; ping and pong frames are answered and swallowed below.
    Binary,
    // The peer sent a Close frame or the stream ended.
    Closed,
};

struct WsFrame {
    FrameKind kind { FrameKind::Text };
    std::string payload;
};

struct ConnectFailure {
    enum class Kind {
        TimedOut,
        Failed,
    };
    Kind kind { Kind::Failed };
    std::string message;
};

class WsConnection {
public:
    using ReadCallback = std::function<void(util::Expected<WsFrame, std::string>)>;
    using WriteCallback = std::function<void(util::Expected<void, std::string>)>;

    virtual ~WsConnection() = default;

    // At most one read and one write may be outstanding at a time.
    virtual void read(ReadCallback) = 0;
    // Sends one text frame and flushes it.
    virtual void write_text(std::string, WriteCallback) = 0;
    // Sends a Close frame without code or reason; the result is ignored.
    virtual void close() = 0;
};

using ConnectCallback = std::function<void(util::Expected<std::unique_ptr<WsConnection>, ConnectFailure>)>;

class WsConnector {
public:
    virtual ~WsConnector() = default;

    // Opens a connection to a ws:// or wss:// address: name resolution, TCP,
    // TLS and the WebSocket handshake together within the time-out. The
    // callback runs once.
    virtual void connect(std::string url, std::chrono::milliseconds timeout, ConnectCallback) = 0;
};

struct TlsSettings {
    // A CA bundle to trust instead of the system's roots; tests only.
    std::optional<std::string> ca_file;
};

// Largest message accepted from the service.
inline constexpr std::size_t max_incoming_message = 16u * 1024 * 1024;

std::shared_ptr<WsConnector> make_beast_connector(Runtime&, TlsSettings);

}
