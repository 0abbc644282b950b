#pragma once

// The App's view of two desktop queues: show requests from a second start of
// the program, and the browser sign-in's loopback listener with its token.

#include "app/desktop_services.h"
#include "desktop/channel.h"
#include "desktop/login_listener.h"

namespace client {

class InstanceShowRequests final : public app::ShowRequests {
public:
    explicit InstanceShowRequests(desktop::Receiver<desktop::ShowWindow> requests)
        : m_requests(std::move(requests))
    {
    }
    bool take_one() override { return m_requests.try_recv().has_value(); }

private:
    desktop::Receiver<desktop::ShowWindow> m_requests;
};

// Dropping it closes the listener's port.
class LoopbackBrowserSignIn final : public app::BrowserSignIn {
public:
    explicit LoopbackBrowserSignIn(desktop::LoginListener listener)
        : m_listener(std::move(listener))
    {
    }
    std::uint16_t port() const override { return m_listener.port(); }
    std::optional<std::string> take_token() override { return m_listener.tokens().try_recv(); }

private:
    desktop::LoginListener m_listener;
};

}
