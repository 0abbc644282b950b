#pragma once

// What the live session needs of the voice-call engine. The call module
// implements this interface and hands it to the network client when it
// starts; until then the no-op hooks stand in, which report no active call.

#include "protocol/server_message.h"

#include <memory>
#include <optional>
#include <string>

namespace net {

class CallHooks {
public:
    virtual ~CallHooks() = default;

    // The id of the call whose engine runs, if any.
    virtual std::optional<std::string> active_call_id() = 0;
    // Tells the running engine that the live session is back.
    virtual void notify_socket_back() = 0;
    // Offered every parsed server message before it is posted to the App;
    // the call engine picks out the signals of its call.
    virtual void route_server_message(protocol::ServerMessage const&) = 0;
};

class NoCallHooks final : public CallHooks {
public:
    std::optional<std::string> active_call_id() override { return std::nullopt; }
    void notify_socket_back() override { }
    void route_server_message(protocol::ServerMessage const&) override { }
};

std::shared_ptr<CallHooks> no_call_hooks();

}
