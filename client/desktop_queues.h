#pragma once

// The App's view of three desktop queues: show requests from a second start
// of the program, the browser sign-in's loopback listener with its token,
// and the tray icon's actions.

#include "app/desktop_services.h"
#include "desktop/channel.h"
#include "desktop/login_listener.h"
#include "desktop/tray_icon.h"

#include <memory>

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
    std::string state() const override { return m_listener.state(); }
    std::optional<std::string> take_token() override { return m_listener.tokens().try_recv(); }

private:
    desktop::LoginListener m_listener;
};

// Dropping it takes the icon off the panel.
class TrayOfIcon final : public app::Tray {
public:
    explicit TrayOfIcon(std::unique_ptr<desktop::TrayIcon> icon)
        : m_icon(std::move(icon))
    {
    }
    std::optional<app::TrayAction> poll_actions() override { return m_icon->poll_actions(); }

private:
    std::unique_ptr<desktop::TrayIcon> m_icon;
};

}
