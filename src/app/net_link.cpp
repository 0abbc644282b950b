/*
 * Forwards the App's commands and event requests to the network handle, and builds the starter
 * that opens that link.
 */
#include "app/net_link.h"

namespace app {

void NetHandleLink::send(NetCommand command)
{
    m_handle.send(std::move(command));
}

std::vector<net::NetEvent> NetHandleLink::take_events()
{
    return m_handle.take_events();
}

std::function<std::unique_ptr<NetLink>(std::shared_ptr<net::Gui>)> network_client_starter(net::NetOptions options)
{
    return [options = std::move(options)](std::shared_ptr<net::Gui> gui) mutable -> std::unique_ptr<NetLink> {
        options.gui = std::move(gui);
        if (!options.reconnect)
            options.reconnect = net::reconnect_now();
        // Copied before options is moved away, so that the link fires the same signal the client
        // was given.
        auto reconnect = options.reconnect;
        return std::make_unique<NetHandleLink>(net::start(std::move(options)), std::move(reconnect));
    };
}

}
