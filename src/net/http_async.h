#pragma once

// Awaiting the HTTP client from a coroutine of the run time.

#include "net/http_client.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>

#include <memory>

namespace net {

template<typename CompletionToken>
auto async_send(HttpClient& client, HttpRequest request, CompletionToken&& token)
{
    return boost::asio::async_initiate<CompletionToken, void(HttpOutcome)>(
        [&client](auto handler, HttpRequest request) {
            // std::function wants a copyable callable; the handler is not, so
            // it travels in a shared holder.
            using Handler = decltype(handler);
            auto holder = std::make_shared<Handler>(std::move(handler));
            client.submit(std::move(request), [holder](HttpOutcome outcome) {
                auto executor = boost::asio::get_associated_executor(*holder);
                boost::asio::post(executor, [holder, outcome = std::move(outcome)]() mutable {
                    (*holder)(std::move(outcome));
                });
            });
        },
        token, std::move(request));
}

}
