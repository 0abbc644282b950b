// The App's one voice call: placing, accepting, declining and hanging up,
// starting the engine once the call is accepted and the ICE servers are
// known, and following what the engine reports.

#include "app/app.h"

#include "app/local_ids.h"
#include "log/log.h"

#include <atomic>

#include <fmt/format.h>

namespace app {

namespace {

// ICE servers are fetched again once the held list is this old.
constexpr std::chrono::seconds ice_servers_max_age { 3000 };

bool ice_servers_stale(std::optional<HeldIceServers> const& held, Instant now)
{
    if (!held)
        return true;
    return std::chrono::duration_cast<std::chrono::seconds>(now - held->fetched_at) >= ice_servers_max_age;
}

// Ends the call towards the peer: a ringing incoming call is declined,
// anything else hung up.
protocol::ClientMessage ending_message_for(ActiveCall const& call)
{
    if (!call.outgoing && call.phase == CallPhase::Ringing)
        return protocol::client::CallReject { call.call_id };
    return protocol::client::CallHangup { call.call_id };
}

}

void App::start_call(std::string const& key, GuiContext& gui)
{
    if (call) {
        show_status(gui, "You are already in a call.", StatusKind::Error);
        return;
    }
    if (account.connection_state != ConnectionState::Connected) {
        show_status(gui, "Not connected \u2014 try again in a moment.", StatusKind::Error);
        return;
    }
    // Guests cannot be called.
    if (!parse_db_id(key))
        return;

    ActiveCall outgoing;
    outgoing.peer_name = display_name_of(key);
    outgoing.peer_photo = photo_url_of(key);
    outgoing.call_id = local_id("c", clock().wall_now(), local_message_counter);
    ++local_message_counter;
    outgoing.peer_key = key;
    outgoing.ringer = calls().start_ringer(false);
    outgoing.outgoing = true;
    outgoing.phase = CallPhase::Calling;
    std::string call_id = outgoing.call_id;
    call = std::move(outgoing);

    refresh_ice_servers();
    send_ws(protocol::client::CallInvite { key, std::move(call_id) });
}

void App::accept_call(GuiContext& gui)
{
    if (!call || call->phase != CallPhase::Ringing)
        return;
    call->ringer.reset();
    call->phase = CallPhase::Connecting;
    call->accepted = true;
    send_ws(protocol::client::CallAccept { call->call_id });
    start_call_engine(gui);
}

void App::decline_call()
{
    if (!call || call->phase != CallPhase::Ringing)
        return;
    send_ws(protocol::client::CallReject { call->call_id });
    clear_call();
}

void App::hang_up()
{
    if (!call)
        return;
    send_ws(ending_message_for(*call));
    clear_call();
}

void App::clear_call()
{
    // Signals the engine still makes on its way down are not sent for a
    // call the App has let go of.
    if (m_call_signals_open)
        m_call_signals_open->store(false);
    m_call_signals_open.reset();
    if (call)
        calls().discard_signals(call->call_id);
    call.reset();
}

void App::refresh_ice_servers()
{
    if (ice_servers_stale(account.ice_servers, clock().now()))
        send_rest(net::rest::LoadIceServers {});
}

void App::start_call_engine(GuiContext&)
{
    if (!call || call->handle || !call->accepted || !account.ice_servers)
        return;
    CallRole role = call->outgoing ? CallRole::Caller : CallRole::Callee;

    std::function<void(protocol::ClientMessage)> deliver = net ? net->message_sender() : nullptr;
    if (!deliver) {
        // The link offers nothing other threads may call: the signals wait
        // in a queue of their own that the next frame forwards.
        if (!call_signal_tx) {
            auto [tx, rx] = net::make_channel<protocol::ClientMessage>();
            call_signal_tx = std::move(tx);
            call_signal_rx = std::move(rx);
        }
        deliver = [tx = *call_signal_tx, gui = m_services.gui](protocol::ClientMessage message) {
            if (tx.send(std::move(message)) && gui)
                gui->request_repaint();
        };
    }
    auto open = std::make_shared<std::atomic<bool>>(true);
    m_call_signals_open = open;
    CallSignalSender forward_call_signal = [call_id = call->call_id, deliver = std::move(deliver),
                                               open = std::move(open)](std::string kind, json::JsonValue data) {
        if (open->load())
            deliver(protocol::client::CallSignal { call_id, std::move(kind), std::move(data) });
    };
    call->handle = calls().start({ role, account.ice_servers->servers, call->call_id, call->peer_name,
        std::move(forward_call_signal), call->muted ? MicStart::Muted : MicStart::Live });
}

void App::forward_queued_call_signals()
{
    if (!call_signal_rx)
        return;
    for (auto& message : call_signal_rx->drain())
        send_ws(std::move(message));
}

void App::apply_call_status(GuiContext& gui)
{
    if (!call || !call->handle)
        return;
    auto statuses = call->handle->drain_status();
    std::optional<std::string> ended;
    for (auto& status : statuses) {
        if (std::holds_alternative<call_status::Connected>(status)) {
            call->phase = CallPhase::Connected;
            if (!call->connected_at)
                call->connected_at = clock().now();
        } else if (std::holds_alternative<call_status::Lost>(status)) {
            if (call->phase == CallPhase::Connected)
                call->phase = CallPhase::Interrupted;
        } else {
            ended = std::move(std::get<call_status::Ended>(status).reason);
        }
    }
    if (statuses.empty() && call->phase == CallPhase::Connected)
        gui.request_repaint_after(std::chrono::milliseconds(500));
    if (!ended)
        return;

    logging::logger(logging::app).warn("call: engine failed: {}", *ended);
    send_ws(ending_message_for(*call));
    clear_call();
    if (ended->starts_with("audio:"))
        show_status(gui, fmt::format("The call could not use the microphone ({}).", *ended), StatusKind::Error);
    else
        show_status(gui, "The call could not connect.", StatusKind::Error);
}

}
