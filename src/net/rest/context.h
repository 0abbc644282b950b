#pragma once

// What every REST task is given: the shared HTTP client, the session's token
// and origin at the moment the command was taken, the live session's queue
// when one existed, and the way back to the App.

#include "net/channel.h"
#include "net/event_sink.h"
#include "net/http_client.h"
#include "protocol/client_message.h"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct RestContext {
    std::shared_ptr<HttpClient> client;
    std::string base_url;
    std::string token;
    std::optional<Sender<protocol::ClientMessage>> live_session;
    EventSink events;

    // The token, bound to the session's origin: it is never sent elsewhere.
    Credentials credentials() const { return { token, base_url }; }
    // base_url followed by the path.
    std::string url(std::string_view path) const { return base_url + std::string(path); }
};

}
