/*
 * Picks one line of text from the account state: without a token it depends on whether a sign-in
 * is under way, with one on the connection state and the reconnect count.
 */
#include "client/connection_status.h"

#include <fmt/format.h>

#include <algorithm>

namespace client {

namespace {

// After this many failed reconnects in a row the session counts as lost.
constexpr std::uint32_t reconnects_before_lost = 10;

}

std::string connection_status_line(app::App const& app)
{
    if (!app.account.token)
        return app.account.restoring_session || app.account.auth_busy ? "Signing in\u2026" : "Signed out";
    switch (app.account.connection_state) {
    case app::ConnectionState::Offline:
        return "Connecting\u2026";
    case app::ConnectionState::Connected:
        return "Connected";
    case app::ConnectionState::Connecting:
    case app::ConnectionState::Disconnected:
        break;
    }
    if (app.account.reconnect_count >= reconnects_before_lost)
        return "Connection lost";
    // A count of 0 is shown as 1, so the line runs from 1/10 to 9/10 before the lost text takes
    // over at 10.
    return fmt::format(
        "Reconnecting... ({}/{})", std::max<std::uint32_t>(app.account.reconnect_count, 1), reconnects_before_lost);
}

}
