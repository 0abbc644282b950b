#pragma once

// The App's hold on one running engine: the status queue's receiving end
// and a sender of its command queue. Letting it go hangs the call up.

#include "app/call_facade.h"
#include "call/call_types.h"

#include <string>
#include <vector>

namespace call {

class Registry;

class CallHandle final : public app::CallHandle {
public:
    CallHandle(Registry& registry, std::string call_id, StatusReceiver status, CommandSender commands);
    // Sends Hangup (dropped when the engine has ended) and empties the
    // registry's slot if it still holds this call's queue.
    ~CallHandle() override;
    CallHandle(CallHandle const&) = delete;
    CallHandle& operator=(CallHandle const&) = delete;

    // Every status posted since the last call, in order; empty once the
    // engine has gone.
    std::vector<CallStatus> drain_status() override;
    void set_muted(bool muted) override;

    std::string const& call_id() const { return m_call_id; }
    CommandSender const& commands() const { return m_commands; }

private:
    Registry& m_registry;
    std::string m_call_id;
    StatusReceiver m_status;
    CommandSender m_commands;
};

}
