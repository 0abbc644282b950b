#pragma once

#include "net/rest/context.h"
#include "net/rest_request.h"

#include <boost/asio/awaitable.hpp>

namespace net {

// One REST request from start to its last event.
boost::asio::awaitable<void> run_rest_request(RestContext, RestRequest);

}
