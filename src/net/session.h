#pragma once

// The live session: one task that owns the WebSocket connection for as long
// as the user stays signed in. It connects, announces the user with Join,
// resumes a running call, relays frames both ways, sends a heartbeat, gives up
// on a silent connection and reconnects after a growing pause that Retry
// (the reconnect signal) cuts short.

#include "net/call_hooks.h"
#include "net/channel.h"
#include "net/event_sink.h"
#include "net/reconnect_now.h"
#include "net/timings.h"
#include "net/ws_transport.h"
#include "protocol/client_message.h"

#include <boost/asio/any_io_executor.hpp>

#include <memory>
#include <string>

namespace net {

struct SessionParams {
    EventSink events;
    std::string token;
    std::string base_url;
    std::string name;
    Receiver<protocol::ClientMessage> outgoing;
    std::shared_ptr<WsConnector> connector;
    std::shared_ptr<CallHooks> call_hooks;
    std::shared_ptr<ReconnectSignal> reconnect;
    std::shared_ptr<Clock> clock;
    Timings timings;
};

// Spawns the session task on its own strand of the executor. It ends,
// without an event, once every sender of `outgoing` is gone or one of them
// closed the queue.
void spawn_session(boost::asio::any_io_executor, SessionParams);

// The address of every connection attempt: the origin with its scheme turned
// into ws or wss (an http:// or https:// prefix, compared exactly), then
// "/ws?token=" and the token, percent-encoded.
std::string websocket_url(std::string_view base_url, std::string_view token);

// The longest prefix of an unparsed frame that goes into the log.
inline constexpr std::size_t logged_frame_prefix = 64;

// The frame text cut to at most `logged_frame_prefix` bytes at a character
// boundary, with "…" when something was cut, and its control characters
// escaped: the server's text never forges or colours a log line.
std::string frame_excerpt(std::string_view frame);

// The pause after the n-th failure in a row.
std::chrono::milliseconds pause_after(std::uint32_t attempts, Timings const&);

}
