#include "app/net_link.h"

namespace app {

std::function<void(protocol::ClientMessage)> NetHandleLink::message_sender()
{
    // A copy of the command sender: safe from any thread, and sending on it
    // after the network thread has gone is a silent no-op.
    return [commands = m_handle.commands()](protocol::ClientMessage message) {
        commands.send(net::command::Ws { std::move(message) });
    };
}

}
