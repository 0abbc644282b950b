/*
 * Passes the App's mute and hang-up to the engine through the command queue and hands its queued
 * statuses back.
 */
#include "call/call_handle.h"

#include "call/registry.h"

namespace call {

CallHandle::CallHandle(Registry& registry, std::string call_id, StatusReceiver status, CommandSender commands)
    : m_registry(registry)
    , m_call_id(std::move(call_id))
    , m_status(std::move(status))
    , m_commands(std::move(commands))
{
}

CallHandle::~CallHandle()
{
    // Hangup is sent before the registry lets go of the queue.
    m_commands.send(command::Hangup {});
    m_registry.release(m_call_id, m_commands);
}

std::vector<CallStatus> CallHandle::drain_status()
{
    return m_status.drain();
}

void CallHandle::set_muted(bool muted)
{
    m_commands.send(command::SetMuted { muted });
}

}
