/*
 * Directs the peer's call signals to the running engine's command queue, or holds them until an
 * engine for that call is installed. Incoming messages either carry a signal, which is forwarded
 * or held, or end a call, which hangs up its engine and drops what was held. The slot and the
 * pending list have separate mutexes; where both are needed, the slot's is taken first. The free
 * functions at the end apply the same operations to one process-wide registry.
 */
#include "call/registry.h"

#include "call/payloads.h"

#include <algorithm>
#include <utility>

namespace call {

void forward_signal(CommandSender const& commands, std::string_view kind, json::JsonValue data)
{
    if (kind == ice_kind) {
        commands.send(command::RemoteCandidate { std::move(data) });
        return;
    }
    if (auto sdp = read_description_sdp(data))
        commands.send(command::RemoteSdp { std::string(kind), std::move(*sdp) });
}

void Registry::install(std::string const& call_id, CommandSender const& commands)
{
    std::deque<PendingSignal> taken;
    std::optional<Active> replaced;
    {
        // Both locks stay held until the slot is filled. A signal arriving meanwhile waits in
        // route_signal and is then sent directly, so it can't overtake the older held ones.
        std::lock_guard slot(m_slot_mutex);
        std::lock_guard pending(m_pending_mutex);
        taken.swap(m_pending);
        // Only one call runs at a time: what is held for any other call is
        // stale once this one starts.
        for (auto& signal : taken) {
            if (signal.call_id == call_id)
                forward_signal(commands, signal.kind, std::move(signal.data));
        }
        replaced = std::exchange(m_slot, Active { call_id, commands });
    }
    // The replaced sender and the dropped signals go outside the locks.
}

void Registry::release(std::string const& call_id, CommandSender const& commands)
{
    std::optional<Active> released;
    {
        std::lock_guard slot(m_slot_mutex);
        // Comparing queues protects a newer engine: if a second install has replaced this one,
        // even under the same call id, a late release leaves the slot alone.
        if (m_slot && m_slot->commands.same_queue(commands))
            released = std::exchange(m_slot, std::nullopt);
    }
    discard_pending(call_id);
}

void Registry::discard_pending(std::string_view call_id)
{
    std::lock_guard pending(m_pending_mutex);
    drop_pending_locked(call_id);
}

// The three ways a call can end are handled alike. Messages of other types are ignored.
void Registry::route_server_message(protocol::ServerMessage const& message)
{
    if (auto const* signal = std::get_if<protocol::server::CallSignal>(&message))
        route_signal(*signal);
    else if (auto const* ended = std::get_if<protocol::server::CallEnded>(&message))
        end_call(ended->call_id);
    else if (auto const* rejected = std::get_if<protocol::server::CallRejected>(&message))
        end_call(rejected->call_id);
    else if (auto const* elsewhere = std::get_if<protocol::server::CallAnsweredElsewhere>(&message))
        end_call(elsewhere->call_id);
}

std::optional<std::string> Registry::active_call_id()
{
    std::lock_guard slot(m_slot_mutex);
    if (!m_slot)
        return std::nullopt;
    return m_slot->call_id;
}

void Registry::notify_socket_back()
{
    std::lock_guard slot(m_slot_mutex);
    // Sent under the lock, so the slot can't be emptied or replaced between the test and the send.
    if (m_slot)
        m_slot->commands.send(command::SocketBack {});
}

std::vector<PendingSignal> Registry::pending() const
{
    std::lock_guard pending(m_pending_mutex);
    return { m_pending.begin(), m_pending.end() };
}

void Registry::end_call(std::string const& call_id)
{
    std::optional<Active> ended;
    {
        std::lock_guard slot(m_slot_mutex);
        if (m_slot && m_slot->call_id == call_id) {
            // The slot is emptied before the hangup is sent. The sender lives on in the local
            // variable and is destroyed after the lock is released.
            ended = std::exchange(m_slot, std::nullopt);
            ended->commands.send(command::Hangup {});
        }
    }
    // Runs even when the slot held another call or none, for instance when a call ends before any
    // engine was started for it.
    discard_pending(call_id);
}

void Registry::route_signal(protocol::server::CallSignal const& signal)
{
    // Kept until the signal has been stored. If it were released after the test, install could
    // empty the pending list in between, and this signal would then sit there undelivered while
    // its engine runs.
    std::lock_guard slot(m_slot_mutex);
    if (m_slot && m_slot->call_id == signal.call_id) {
        forward_signal(m_slot->commands, signal.kind, signal.data);
        return;
    }
    std::lock_guard pending(m_pending_mutex);
    hold_locked(PendingSignal { signal.call_id, signal.kind, signal.data });
}

void Registry::hold_locked(PendingSignal signal)
{
    // A full list gives up its oldest signal rather than refusing every
    // later one.
    if (m_pending.size() >= pending_limit)
        m_pending.pop_front();
    m_pending.push_back(std::move(signal));
}

void Registry::drop_pending_locked(std::string_view call_id)
{
    std::erase_if(m_pending, [&](PendingSignal const& signal) { return signal.call_id == call_id; });
}

Registry& default_registry()
{
    // Initialisation of a local static is thread-safe, so the first calls may come from different
    // threads.
    static auto* registry = new Registry();
    return *registry;
}

std::shared_ptr<net::CallHooks> default_hooks()
{
    // Shares nothing: the default registry is never destroyed.
    static auto* hooks = new std::shared_ptr<net::CallHooks>(&default_registry(), [](net::CallHooks*) { });
    return *hooks;
}

void route_server_message(protocol::ServerMessage const& message)
{
    default_registry().route_server_message(message);
}

std::optional<std::string> active_call_id()
{
    return default_registry().active_call_id();
}

void notify_socket_back()
{
    default_registry().notify_socket_back();
}

}
