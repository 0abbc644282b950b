#pragma once

// The App's end of the network client: the commands it sends and the events
// it takes each frame. The App talks to the network thread only through
// this interface, so the whole App runs in tests against a recording fake,
// and the real link forwards to the handle that net::start returns.

#include "net/net.h"
#include "net/net_command.h"
#include "net/rest_request.h"
#include "records/attachment.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace app {

// The App sends the network client's own commands and REST kinds, so every
// request it makes is run as it is.
using RestRequest = net::RestRequest;
using Rest = net::command::Rest;
using NetCommand = net::NetCommand;

class NetLink {
public:
    virtual ~NetLink() = default;

    // Hands a command to the network thread; never blocks.
    virtual void send(NetCommand) = 0;

    // Every event queued at this moment, in posting order, without waiting.
    virtual std::vector<net::NetEvent> take_events() = 0;

    // A sender of live-session messages that other threads may call (the
    // call engine's signals), or none when the link has no such sender.
    // It drops the message when the network thread is gone.
    virtual std::function<void(protocol::ClientMessage)> message_sender() { return {}; }

    // Cuts the live session's wait before its next connection attempt
    // short; a wake-up given while no wait runs is kept for the next one.
    virtual void reconnect_now() = 0;
};

// Forwards to the network client's handle.
class NetHandleLink final : public NetLink {
public:
    explicit NetHandleLink(net::NetHandle handle, std::shared_ptr<net::ReconnectSignal> reconnect = net::reconnect_now())
        : m_handle(std::move(handle))
        , m_reconnect(std::move(reconnect))
    {
    }

    void send(NetCommand) override;
    std::vector<net::NetEvent> take_events() override;
    std::function<void(protocol::ClientMessage)> message_sender() override;
    void reconnect_now() override { m_reconnect->fire(); }

private:
    net::NetHandle m_handle;
    // The signal the network thread waits on.
    std::shared_ptr<net::ReconnectSignal> m_reconnect;
};

// Starts the real network client with the App's GUI context; the other
// options (timings, call hooks, a test CA) come from the given ones.
std::function<std::unique_ptr<NetLink>(std::shared_ptr<net::Gui>)> network_client_starter(net::NetOptions options);

// Sends a live-session message.
inline NetCommand ws(protocol::ClientMessage message)
{
    return net::command::Ws { std::move(message) };
}

}
