#include "rest_harness.h"

#include <fmt/format.h>

#include <chrono>

namespace {

using namespace resttest;
using namespace std::chrono_literals;

// A "large" fault rule for GET /uploads/big.bin.
std::string large_reply(std::string_view framing, std::size_t size, std::string_view extra = {})
{
    return fmt::format(R"({{"target":"http","action":"large","path":"/uploads/big.bin","framing":"{}","size":{}{}}})",
        framing, size, extra);
}

// Over one 64 KiB write of the service and not a whole number of them, so the
// limit falls inside a piece that libcurl hands over.
constexpr std::size_t limit = 3 * 512 * 1024 + 5;

TEST_F(RestFixture, ABodyLimitTakesBodiesUpToItAndStopsAtTheFirstByteMore)
{
    struct Case {
        std::string framing;
        std::size_t size;
        std::optional<std::size_t> max_body;
        bool whole;
    };
    std::vector<Case> const cases {
        { "length", limit, limit, true },
        { "chunked", limit, limit, true },
        { "length", limit + 1, limit, false },
        { "chunked", limit + 1, limit, false },
        // Without a limit nothing changes.
        { "length", limit + 1, std::nullopt, true },
        { "chunked", limit + 1, std::nullopt, true },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(fmt::format("{} {} bytes, limit {}", one.framing, one.size, one.max_body ? std::to_string(*one.max_body) : "none"));
        begin_case(large_reply(one.framing, one.size, R"(,"content_type":"image/png")"));
        auto request = net::HttpRequest::get(service.base_url() + "/uploads/big.bin");
        request.max_body_bytes = one.max_body;
        auto outcome = client->send_blocking(std::move(request));
        ASSERT_TRUE(outcome) << outcome.error().message;
        EXPECT_EQ(outcome->status, 200);
        EXPECT_EQ(outcome->content_type, "image/png");
        if (one.whole) {
            EXPECT_FALSE(outcome->body_error) << *outcome->body_error;
            EXPECT_FALSE(outcome->body_over_limit);
            EXPECT_EQ(outcome->body.size(), one.size);
        } else {
            EXPECT_EQ(outcome->body_error, "The download is too large (max 1.5 MB).");
            EXPECT_TRUE(outcome->body_over_limit);
            // What arrived before the stop is not kept either.
            EXPECT_TRUE(outcome->body.empty());
            EXPECT_EQ(outcome->body.capacity(), std::string().capacity());
        }
    }
}

TEST_F(RestFixture, ABodyLimitLeavesTheRestOfAHugeBodyUnread)
{
    // Sent in chunks, the body is stopped once the limit is passed; the
    // service sees the connection go long before its 256 MiB are out.
    constexpr std::size_t huge = 256u * 1024 * 1024;
    begin_case(large_reply("chunked", huge));
    auto outcome = client->send_blocking(net::HttpRequest::get(service.base_url() + "/uploads/big.bin").with_max_body(limit));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(outcome->body_over_limit);
    auto sent = when_body_ended("GET", "/uploads/big.bin");
    EXPECT_EQ(sent.body_end, "broken off");
    EXPECT_LT(sent.body_sent, static_cast<std::int64_t>(huge));

    // A declared length above the limit fails before any body is read: this
    // reply sends its headers and then nothing, so waiting for the body
    // would end only with the timeout.
    begin_case(large_reply("length", huge, R"(,"stall_after":0)"));
    outcome = client->send_blocking(net::HttpRequest::get(service.base_url() + "/uploads/big.bin").with_max_body(limit).with_timeout(10s));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->status, 200);
    EXPECT_TRUE(outcome->body_over_limit);
    EXPECT_EQ(outcome->body_error, "The download is too large (max 1.5 MB).");
}

}
