#include "net/rest/account.h"

#include "net/rest_helpers.h"
#include "net/url.h"

namespace net {

boost::asio::awaitable<void> run_kind(RestContext& context, rest::CheckUsername request)
{
    // The one kind that carries no token.
    auto url = with_query(context.url("/users/username-available"), { { "u", request.username } });
    auto get = HttpRequest::get(std::move(url));
    auto sent = co_await send(*context.client, std::move(get));
    auto answer = request_json<records::Avail>(sent);
    if (answer)
        context.events.post(event::UsernameAvailability { std::move(request.username), answer->available, std::move(answer->reason) });
}

}
