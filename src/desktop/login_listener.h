#pragma once

// The loopback listener of the browser sign-in. The App opens the service's
// sign-in page in the browser with this listener's port; after the user has
// signed in, the service sends the browser back to 127.0.0.1:port with the
// session token in the query. The listener hands the first token to the App
// and stops. It also stops when its time limit passes and when the App drops
// the LoginListener (a new attempt replaces the old one), so no attempt
// keeps a port open for the rest of the session.

#include "desktop/channel.h"
#include "desktop/repaint.h"
#include "desktop/socket.h"
#include "util/expected.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace desktop {

struct LoginListenerOptions {
    // How long one attempt may wait for the browser to come back.
    std::chrono::milliseconds time_limit { std::chrono::minutes(10) };
    // How long one connection may take to send its request head.
    std::chrono::milliseconds read_timeout { std::chrono::seconds(10) };
};

class LoginListener {
public:
    LoginListener(std::uint16_t port, Receiver<std::string> tokens, Fd stop)
        : m_port(port)
        , m_tokens(std::move(tokens))
        , m_stop(std::move(stop))
    {
    }
    LoginListener(LoginListener&&) = default;
    LoginListener& operator=(LoginListener&&) = default;

    std::uint16_t port() const { return m_port; }

    // At most one token ever arrives; the queue closes without one when the
    // time limit passed.
    Receiver<std::string>& tokens() { return m_tokens; }

private:
    std::uint16_t m_port;
    Receiver<std::string> m_tokens;
    // Closing this end wakes the listener thread, which then closes its port.
    Fd m_stop;
};

// Binds 127.0.0.1 on a port the system picks and starts the thread
// "moravine-oauth". The error is the text of the failed step.
util::Expected<LoginListener, std::string> start_login_listener(RepaintRequest repaint, LoginListenerOptions options = {});

}
