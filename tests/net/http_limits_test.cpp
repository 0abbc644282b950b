#include "rest_harness.h"

#include "net/rest/account.h"
#include "net/rest/contacts.h"
#include "net/rest/files.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>

namespace {

using namespace resttest;
using namespace std::chrono_literals;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t mebibyte = 1024 * 1024;

std::string large_on(std::string_view path, std::string_view framing, std::size_t size, std::string_view extra = {})
{
    return fmt::format(R"({{"target":"http","action":"large","path":"{}","framing":"{}","size":{}{}}})", path, framing, size,
        extra);
}

TEST_F(RestFixture, JsonRepliesAreCappedWithoutBeingHeld)
{
    // An ordinary request that names no limit of its own: a reply of 3 GiB
    // is stopped once it passes the client's default, and nothing of it is
    // kept. Sent in chunks, the service sees the connection go long before
    // its body is out; with a declared length above the cap nothing of the
    // body is read at all (this one sends its head and then waits).
    constexpr std::size_t huge = 3072u * mebibyte;
    struct Case {
        std::string framing;
        std::string extra;
    };
    Case const cases[] = { { "chunked", "" }, { "length", R"(,"stall_after":0)" } };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.framing);
        begin_case(large_on("/contacts", one.framing, huge, one.extra + R"(,"content_type":"application/json")"));
        auto started = Clock::now();
        auto events = run(rest::LoadContacts {});
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "The download is too large (max 16.0 MB).");
        EXPECT_LT(Clock::now() - started, 20s);
        auto sent = when_body_ended("GET", "/contacts");
        EXPECT_LT(sent.body_sent, static_cast<std::int64_t>(64 * mebibyte));
    }

    // Up to the cap a reply is read as usual.
    begin_case(large_on("/user/me", "chunked", 16 * mebibyte));
    auto outcome = client->send_blocking(net::HttpRequest::get(service.base_url() + "/user/me"));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_FALSE(outcome->body_error);
    EXPECT_EQ(outcome->body.size(), 16 * mebibyte);
}

TEST_F(RestFixture, DownloadsGoToTheirFileAndOnlyWhenComplete)
{
    auto target = scratch() / "export.json";
    std::ofstream(target) << "the file the user had";

    // Larger than any in-memory cap: streamed, not held.
    constexpr std::size_t size = 80 * mebibyte + 3;
    begin_case(large_on("/user/me/export", "chunked", size));
    auto events = run(rest::ExportMyData { target });
    ASSERT_EQ(kinds(events), Kinds { "Notice" });
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "Saved moravine-data.json");
    EXPECT_EQ(std::filesystem::file_size(target), size);
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));

    struct Case {
        char const* name;
        std::string rule;
        std::string text;
    };
    Case const failures[] = {
        { "broken off", large_on("/user/me/export", "length", 4 * mebibyte, R"(,"stall_after":1000000)"), "" },
        { "refused", R"({"target":"http","action":"status","status":403,"path":"/user/me/export","body":{"error":"No."}})",
            "Download failed: HTTP 403 Forbidden" },
    };
    use_limits({ .stall_time = 1s });
    for (auto const& one : failures) {
        SCOPED_TRACE(one.name);
        std::ofstream(target, std::ios::trunc) << "the file the user had";
        begin_case(one.rule);
        events = run(rest::ExportMyData { target });
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        if (!one.text.empty())
            EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, one.text);
        // What was there stays, and no piece of the download is left.
        EXPECT_EQ(file_content(target), "the file the user had");
        EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
    }

    // A folder that cannot be written: nothing is kept of the download.
    begin_case("");
    events = run(rest::ExportMyData { scratch() / "missing" / "export.json" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Could not save: No such file or directory");
}

TEST_F(RestFixture, HangingAndStalledRepliesEndWithinTheirLimits)
{
    use_limits({ .connect = 2s, .stall_time = 1s, .overall = 3s });
    struct Case {
        char const* name;
        std::string rule;
        net::TimeLimit limit;
        std::chrono::milliseconds at_most;
    };
    Case const cases[] = {
        // No answer at all: for a JSON request, the stall limit comes first.
        { "hanging JSON", R"({"target":"http","action":"hang","path":"/contacts"})", net::TimeLimit::Overall, 2500ms },
        { "hanging download", R"({"target":"http","action":"hang","path":"/contacts"})", net::TimeLimit::StallsOnly, 2500ms },
        // The head and part of the body, then nothing. libcurl takes the
        // speed over its last five seconds, so what came before the stall
        // keeps it above the limit for that long.
        { "stalled body", large_on("/contacts", "length", 2 * mebibyte, R"(,"stall_after":100000)"), net::TimeLimit::StallsOnly,
            8s },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.name);
        begin_case(one.rule);
        auto request = net::HttpRequest::get(service.base_url() + "/contacts");
        request.time_limit = one.limit;
        auto started = Clock::now();
        auto outcome = client->send_blocking(std::move(request));
        auto took = Clock::now() - started;
        EXPECT_GE(took, 900ms);
        EXPECT_LT(took, one.at_most);
        auto error = outcome ? outcome->body_error.value_or("") : outcome.error().message;
        EXPECT_NE(error.find("too slow"), std::string::npos) << error;
        // The slot is free again.
        EXPECT_EQ(client->in_flight(), 0u);
    }
}

TEST_F(RestFixture, OnlyAnswersThatWaitHaveAnOverallLimit)
{
    // Slow but moving is no stall: a reply that arrives after the overall
    // limit fails a JSON request and still reaches a download.
    use_limits({ .stall_time = 5s, .overall = 700ms });
    fault(R"({"target":"http","action":"slow","delay_ms":1500,"path":"/contacts"})");
    auto json = client->send_blocking(net::HttpRequest::get(service.base_url() + "/contacts"));
    ASSERT_FALSE(json);
    EXPECT_NE(json.error().message.find("timed out"), std::string::npos) << json.error().message;

    begin_case(R"({"target":"http","action":"slow","delay_ms":1500,"path":"/contacts"})");
    auto request = net::HttpRequest::get(service.base_url() + "/contacts").with_bearer({ token_for("alice"), service.base_url() });
    request.time_limit = net::TimeLimit::StallsOnly;
    auto download = client->send_blocking(std::move(request));
    ASSERT_TRUE(download) << download.error().message;
    EXPECT_EQ(download->status, 200);
}

}
