#pragma once

#include "net/rest/context.h"

#include <string>

namespace net::rest {

struct CheckUsername {
    std::string username;
};

}

namespace net {

boost::asio::awaitable<void> run_kind(RestContext&, rest::CheckUsername);

}
