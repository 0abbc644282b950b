#pragma once

// What the App needs of the voice-call subsystem: starting an engine for one
// call, the ring tones, the message sound and the active call's id. The call
// engine implements it; until then, and in tests, NullCalls stands in.

#include "json/json_value.h"
#include "records/ice_server.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

enum class CallRole : std::uint8_t {
    Caller = 0,
    Callee = 1,
};

namespace call_status {
struct Connected { };
struct Lost { };
struct Ended {
    std::string reason;
};
}

using CallStatus = std::variant<call_status::Connected, call_status::Lost, call_status::Ended>;

// A running engine. Dropping it tells the engine to hang up.
class CallHandle {
public:
    virtual ~CallHandle() = default;
    // Every status queued since the last call, in order, without waiting.
    virtual std::vector<CallStatus> drain_status() = 0;
    virtual void set_muted(bool) = 0;
};

// A ring or ring-back tone; dropping it stops the sound.
class ToneOutput {
public:
    virtual ~ToneOutput() = default;
};

// Called by the engine, on its own threads, for every offer, answer and ICE
// candidate it makes.
using CallSignalSender = std::function<void(std::string kind, json::JsonValue data)>;

// The microphone as the engine is to open it.
enum class MicStart : std::uint8_t {
    Live,
    // Mute was pressed before the engine ran: not one live sample may leave.
    Muted,
};

// What one engine is started with.
struct CallStart {
    CallRole role { CallRole::Caller };
    std::vector<records::IceServer> ice_servers;
    std::string call_id;
    std::string peer_name;
    CallSignalSender signal;
    MicStart mic { MicStart::Live };
};

class CallFacade {
public:
    virtual ~CallFacade() = default;
    virtual std::unique_ptr<CallHandle> start(CallStart) = 0;
    // None when no output can be opened.
    virtual std::unique_ptr<ToneOutput> start_ringer(bool incoming) = 0;
    virtual void play_message_blip() = 0;
    virtual std::optional<std::string> active_call_id() = 0;
    virtual void notify_socket_back() = 0;
    // The App has let the call go (with or without an engine): signals
    // still held for it are dropped.
    virtual void discard_signals(std::string const&) { }
};

// No audio and no engine: calls ring silently and never connect.
class NullCalls final : public CallFacade {
public:
    std::unique_ptr<CallHandle> start(CallStart) override { return nullptr; }
    std::unique_ptr<ToneOutput> start_ringer(bool) override { return nullptr; }
    void play_message_blip() override { }
    std::optional<std::string> active_call_id() override { return std::nullopt; }
    void notify_socket_back() override { }
};

}
