#pragma once

#include "net/rest/context.h"

namespace net::rest {

struct LoadRooms { };

}

namespace net {

boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadRooms);

}
