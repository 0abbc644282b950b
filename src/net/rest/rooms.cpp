#include "net/rest/rooms.h"

#include "net/rest_helpers.h"

namespace net {

boost::asio::awaitable<void> run_kind(RestContext& context, rest::LoadRooms)
{
    auto url = context.url("/rooms");
    auto credentials = context.credentials();
    auto rooms = co_await get_json<std::vector<records::RoomInfo>>(*context.client, std::move(url), std::move(credentials));
    if (rooms)
        context.events.post(event::RoomList { std::move(*rooms) });
    else
        context.events.post(event::ErrorNotice { std::move(rooms.error()) });
}

}
