#pragma once

// The network client's entry point: net::start gives the App its handle,
// with the command queue to the network thread ("moravine-net") and the event
// queue back.

#include "net/call_hooks.h"
#include "net/channel.h"
#include "net/event_sink.h"
#include "net/net_command.h"
#include "net/net_event.h"
#include "net/reconnect_now.h"
#include "net/timings.h"
#include "net/ws_transport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

using CommandSender = Sender<NetCommand>;

enum class GlobalSender {
    // Store a copy of the command sender in the process-wide cell (when it
    // is still empty). The command queue then never closes.
    Register,
    // Leave the cell alone, so that dropping the handle ends the thread; for
    // tests that start several clients.
    Skip,
};

struct NetOptions {
    std::shared_ptr<Gui> gui;
    Timings timings;
    // A CA bundle to trust instead of the system's roots, for HTTPS and WSS;
    // tests only.
    std::optional<std::string> ca_file;
    std::shared_ptr<CallHooks> call_hooks;
    std::shared_ptr<ReconnectSignal> reconnect;
    std::shared_ptr<Clock> clock;
    // The WebSocket transport; the Beast one when none is given.
    std::shared_ptr<WsConnector> connector;
    GlobalSender global_sender { GlobalSender::Register };
};

// The App's two ends of the queues.
class NetHandle {
public:
    NetHandle(Receiver<PostedEvent>, CommandSender);

    // Hands a command to the network thread; never blocks, reports nothing.
    // Sending SignOut also makes the handle drop every event still queued or
    // yet to come from the live session and the REST tasks of that sign-in.
    void send(NetCommand);

    // Every event queued at this moment, in posting order, without waiting.
    std::vector<NetEvent> take_events();

    // A copy of the command sender for another thread.
    CommandSender commands() const { return m_commands; }

private:
    Receiver<PostedEvent> m_events;
    CommandSender m_commands;
    std::uint64_t m_sign_outs_sent { 0 };
};

// Starts the network thread. Called once by the App.
NetHandle start(NetOptions);

// The process-wide copy of the command sender, once net::start has run.
std::optional<CommandSender> global_command_sender();

// Puts a copy of the sender into the process-wide cell unless one is there
// already; net::start does this with GlobalSender::Register. Tests that read
// what other modules send through the cell register a queue of their own.
void register_global_command_sender(CommandSender const& sender);

}
