/*
 * Dispatches a request to its run_kind overload, keeping context and request alive meanwhile.
 */
#include "net/rest_task.h"

namespace net {

boost::asio::awaitable<void> run_rest_request(RestContext context, RestRequest request)
{
    co_await std::visit([&](auto& kind) { return run_kind(context, std::move(kind)); }, request);
}

}
