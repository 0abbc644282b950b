#pragma once

// The loopback listener of the browser sign-in. The App opens the service's
// sign-in page in the browser with this listener's port and the attempt's
// random state; after the user has signed in, the service sends the browser
// back to 127.0.0.1:port with the session token and that state in the query.
// The listener hands the first token that passes judge_request to the App
// and stops. Connections are served side by side, so a slow one holds up no
// other. It also stops when its time limit passes and when the App drops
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
    // How long one connection may take to send its whole request head.
    std::chrono::milliseconds read_timeout { std::chrono::seconds(10) };
};

class LoginListener {
public:
    LoginListener(std::uint16_t port, std::string state, Receiver<std::string> tokens, Fd stop)
        : m_port(port)
        , m_state(std::move(state))
        , m_tokens(std::move(tokens))
        , m_stop(std::move(stop))
    {
    }
    LoginListener(LoginListener&&) = default;
    LoginListener& operator=(LoginListener&&) = default;

    std::uint16_t port() const { return m_port; }
    // Goes into the sign-in address; the service sends it back with the
    // token.
    std::string const& state() const { return m_state; }

    // At most one token ever arrives; the queue closes without one when the
    // time limit passed.
    Receiver<std::string>& tokens() { return m_tokens; }

private:
    std::uint16_t m_port;
    std::string m_state;
    Receiver<std::string> m_tokens;
    // Closing this end wakes the listener thread, which then closes its port.
    Fd m_stop;
};

// Binds 127.0.0.1 on a port the system picks and starts the thread
// "moravine-oauth". The error is the text of the failed step.
util::Expected<LoginListener, std::string> start_login_listener(RepaintRequest repaint, LoginListenerOptions options = {});

}
