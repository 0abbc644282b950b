#pragma once

// The vocabulary shared by call control and the engine: the side of a call,
// the commands a running engine reads, the statuses it reports, the queues
// that carry both and what an engine run is handed.
//
// The role, the status and the signal callable are the App's own types (see
// app/call_facade.h); this module only names them in its namespace, so that
// the App, call control and the engine speak about the same values.

#include "app/call_facade.h"
#include "json/json_value.h"
#include "net/event_sink.h"
#include "records/ice_server.h"
#include "util/channel.h"
#include "util/expected.h"

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace call {

namespace asio = boost::asio;

using CallRole = app::CallRole;
using MicStart = app::MicStart;

// "Caller" or "Callee", as the start diagnostic reports it.
constexpr std::string_view role_text(CallRole role)
{
    return role == CallRole::Caller ? "Caller" : "Callee";
}

namespace status = app::call_status;
using CallStatus = app::CallStatus;

namespace command {
// A session description from the peer. `kind` is the signal's kind, not
// the payload's own "type": "offer" and "answer" are expected, anything
// else is for the engine to refuse.
struct RemoteSdp {
    std::string kind;
    std::string sdp;
    friend bool operator==(RemoteSdp const&, RemoteSdp const&) = default;
};
// The peer's candidate value exactly as it arrived, whatever its JSON type;
// the engine reads it with call::read_candidate.
struct RemoteCandidate {
    json::JsonValue candidate;
    friend bool operator==(RemoteCandidate const&, RemoteCandidate const&) = default;
};
// While on, the engine sends silence in place of the microphone.
struct SetMuted {
    bool muted { false };
    friend bool operator==(SetMuted const&, SetMuted const&) = default;
};
// The live session has come back after a loss.
struct SocketBack {
    friend bool operator==(SocketBack const&, SocketBack const&) = default;
};
struct Hangup {
    friend bool operator==(Hangup const&, Hangup const&) = default;
};
}

using CallCommand = std::variant<command::RemoteSdp, command::RemoteCandidate, command::SetMuted,
    command::SocketBack, command::Hangup>;

// The command queue: unbounded, sending never blocks, a send after the
// engine's receiver is gone fails and drops the command. The engine waits
// on it with Receiver::notify_when_ready from its own executor.
using CommandSender = util::Sender<CallCommand>;
using CommandReceiver = util::Receiver<CallCommand>;

// The status queue, drained by the App once per frame.
using StatusSender = util::Sender<CallStatus>;
using StatusReceiver = util::Receiver<CallStatus>;

// Sends one offer, answer or ICE candidate to the peer as a call signal of
// this call; never blocks, returns nothing, may be called from any thread.
using SignalSender = app::CallSignalSender;

// Any thread may ask the window to redraw through it.
using Repaint = std::shared_ptr<net::Gui>;

// Everything one engine run is given. The engine owns these for its whole
// run; the call thread keeps copies of what it needs to report an error.
struct EngineInputs {
    CallRole role { CallRole::Caller };
    // In the service's order, every field unchanged.
    std::vector<records::IceServer> ice_servers;
    std::string call_id;
    CommandReceiver commands;
    StatusSender status;
    // Null in tests that have no window.
    Repaint repaint;
    SignalSender signal;
    MicStart mic { MicStart::Live };
};

// Success when the engine ended in order (hang-up, closed command queue);
// otherwise the error text. Audio device failures begin with "audio: ".
using EngineResult = util::Expected<void, std::string>;

// The engine's entry point, engine::run in the program; tests hand in
// fakes. Runs on the "moravine-call" thread until it returns.
using EngineEntry = std::function<asio::awaitable<EngineResult>(EngineInputs)>;

// Sends a status and asks for a redraw when it was delivered. False when
// the App has let the call go.
inline bool report_status(StatusSender const& status, Repaint const& repaint, CallStatus value)
{
    if (!status.send(std::move(value)))
        return false;
    if (repaint)
        repaint->request_repaint();
    return true;
}

}
