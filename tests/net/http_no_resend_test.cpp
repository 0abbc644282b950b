#include "rest_harness.h"

#include "net/rest/rooms.h"

#include <fmt/format.h>

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

// The service drops the connection the moment the request arrives on it,
// once. Sent on a connection kept alive from an earlier request, this is
// what libcurl takes for a connection that died while idle, and it sends the
// request again on a new one by itself.
std::string close_once(std::string_view method, std::string_view path)
{
    return fmt::format(R"({{"target":"http","action":"close","method":"{}","path":"{}","count":1}})", method, path);
}

TEST_F(RestFixture, RequestsWithSideEffectsAreNeverSentTwice)
{
    struct Case {
        net::HttpMethod method;
        char const* name;
        std::size_t seen;
    };
    Case const cases[] = {
        // The fixture's own check: a GET is sent again, which shows that the
        // drop hits a reused connection.
        { net::HttpMethod::Get, "GET", 2 },
        { net::HttpMethod::Post, "POST", 1 },
        { net::HttpMethod::Put, "PUT", 1 },
        { net::HttpMethod::Patch, "PATCH", 1 },
        { net::HttpMethod::Delete, "DELETE", 1 },
    };
    auto const url = service.base_url() + "/effects";
    for (auto const& one : cases) {
        SCOPED_TRACE(one.name);
        begin_case("");
        // A first request leaves a connection open for the next.
        ASSERT_TRUE(client->send_blocking(net::HttpRequest::get(service.base_url() + "/privacy")));
        fault(close_once(one.name, "/effects"));
        auto request = net::HttpRequest::make(one.method, url);
        if (one.method != net::HttpMethod::Get) {
            request.body = "{}";
            request.content_type = "application/json";
        }
        auto outcome = client->send_blocking(std::move(request));
        EXPECT_EQ(recorded(one.name, "/effects").size(), one.seen);
        // The user sees the failure, or the one answer.
        EXPECT_EQ(outcome.has_value(), one.seen == 2) << (outcome ? "" : outcome.error().message);
    }
}

TEST_F(RestFixture, ARoomIsCreatedOnceWhenItsConnectionDrops)
{
    auto events = run(rest::LoadRooms {});
    ASSERT_FALSE(events.empty());
    auto rooms_before = get_as("alice", "/rooms");
    fault(close_once("POST", "/create-room"));
    events = run(rest::CreateRoom { "Den", false, std::nullopt, 10 });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text.rfind("Could not reach the server: ", 0), 0u)
        << event_at<event::ErrorNotice>(events, 0).text;
    EXPECT_EQ(recorded("POST", "/create-room").size(), 1u);
    EXPECT_TRUE(get_as("alice", "/rooms") == rooms_before);
}

}
