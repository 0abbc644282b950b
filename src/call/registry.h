#pragma once

// Who receives the peer's call signals: the active-call slot (the one call
// whose engine runs, with a sender of its command queue) and the list of
// signals that arrived for a call without a running engine. The network
// thread routes through it; call::start fills it. One process-wide default
// serves the program; tests build their own.
//
// Lock order: the slot before the pending list, and no lock is held across
// a wait; everything done under them is copying and unbounded sends.

#include "call/call_types.h"
#include "net/call_hooks.h"
#include "protocol/server_message.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace call {

struct PendingSignal {
    std::string call_id;
    std::string kind;
    json::JsonValue data;
    friend bool operator==(PendingSignal const&, PendingSignal const&) = default;
};

// Turns one call signal into a command: "ice" carries its data untouched;
// any other kind needs a text "sdp" in its data and is dropped without it.
// A send into a queue whose engine is gone is dropped silently.
void forward_signal(CommandSender const& commands, std::string_view kind, json::JsonValue data);

class Registry final : public net::CallHooks {
public:
    // Beyond this many held signals the oldest is dropped for the newest.
    static constexpr std::size_t pending_limit = 256;

    // Under both locks: takes the pending signals of `call_id` out and
    // forwards them, in arrival order, to `commands`; drops those of other
    // calls; then makes (call_id, commands) the active call, replacing
    // whatever the slot held without telling that engine anything.
    void install(std::string const& call_id, CommandSender const& commands);

    // A handle is let go: empties the slot when it still holds the queue of
    // `commands` (the queue, not the call id, decides), and drops the
    // pending signals of `call_id`.
    void release(std::string const& call_id, CommandSender const& commands);

    // The App has let a call go, with or without an engine: its held
    // signals will never be asked for.
    void discard_pending(std::string_view call_id);

    // net::CallHooks, called on the network thread.
    void route_server_message(protocol::ServerMessage const& message) override;
    std::optional<std::string> active_call_id() override;
    void notify_socket_back() override;

    // A copy of the held signals, oldest first.
    std::vector<PendingSignal> pending() const;

private:
    void end_call(std::string const& call_id);
    void route_signal(protocol::server::CallSignal const& signal);
    void hold_locked(PendingSignal signal);
    void drop_pending_locked(std::string_view call_id);

    struct Active {
        std::string call_id;
        CommandSender commands;
    };

    mutable std::mutex m_slot_mutex;
    std::optional<Active> m_slot;
    mutable std::mutex m_pending_mutex;
    std::deque<PendingSignal> m_pending;
};

// The program's registry; never destroyed, so the network thread may use it
// while the process exits.
Registry& default_registry();
// The default registry as the network client's hooks.
std::shared_ptr<net::CallHooks> default_hooks();

// The default registry's routing, for the live session.
void route_server_message(protocol::ServerMessage const& message);
std::optional<std::string> active_call_id();
void notify_socket_back();

}
