#pragma once

// Requests to a path under the session's origin, carrying the session's
// token. The token is bound to that origin (see RestContext::credentials), so
// the HTTP client refuses to send it anywhere else.

#include "json/json_value.h"
#include "net/http_client.h"
#include "net/rest/context.h"
#include "net/rest_helpers.h"

#include <string>
#include <string_view>

namespace net {

HttpRequest authorised(RestContext const&, HttpMethod, std::string_view path);

// The same with a JSON object as the body, its keys written in ascending
// byte order.
HttpRequest authorised_json(RestContext const&, HttpMethod, std::string_view path, json::JsonValue body);

// A GET of a full address with the session's token, its reply read as T.
template<typename T>
boost::asio::awaitable<Fallible<T>> get_authorised(RestContext const& context, std::string url)
{
    auto credentials = context.credentials();
    co_return co_await get_json<T>(*context.client, std::move(url), std::move(credentials));
}

// A GET whose reply becomes one event; a failure is shown as it is. The
// caller passes `make` as a named value (see send() on temporaries).
template<typename T, typename MakeEvent>
boost::asio::awaitable<void> get_or_notify(RestContext const& context, std::string url, MakeEvent make)
{
    auto reply = co_await get_authorised<T>(context, std::move(url));
    if (reply)
        context.events.post(make(std::move(*reply)));
    else
        context.events.post(event::ErrorNotice { std::move(reply.error()) });
}

}
