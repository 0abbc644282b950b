#include "call/calls.h"

#include "call/registry.h"

namespace call {

Calls::Calls(CallsOptions options)
    : m_registry(options.registry ? *options.registry : default_registry())
    , m_repaint(std::move(options.repaint))
    , m_start(std::move(options.start))
{
}

std::unique_ptr<app::CallHandle> Calls::start(app::CallRole role, std::vector<records::IceServer> ice_servers,
    std::string call_id, std::string, app::CallSignalSender signal)
{
    if (!m_start.engine)
        return nullptr;
    return call::start(m_registry,
        CallRequest { role, std::move(ice_servers), m_repaint, std::move(call_id), std::move(signal) }, m_start);
}

std::unique_ptr<app::ToneOutput> Calls::start_ringer(bool)
{
    return nullptr;
}

void Calls::play_message_blip()
{
}

std::optional<std::string> Calls::active_call_id()
{
    return m_registry.active_call_id();
}

void Calls::notify_socket_back()
{
    m_registry.notify_socket_back();
}

void Calls::discard_signals(std::string const& call_id)
{
    m_registry.discard_pending(call_id);
}

}
