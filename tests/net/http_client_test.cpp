/*
 * Tests the HTTP client against small servers on the loopback interface that record what they
 * receive. An outcome has two layers: it is an error if no response came or the request was
 * refused, and otherwise it carries a status, with body_error set if the body broke off. The tests
 * cover headers and credentials, redirects, failures, time limits, concurrent requests, shutdown
 * and multipart uploads. Most use send_blocking; submit serves where a request has to stay open
 * while others run.
 */
#include "net/http_client.h"

#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

// Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in a
// function that returns one.
std::shared_ptr<net::HttpClient> make_client()
{
    auto client = net::HttpClient::create({});
    EXPECT_TRUE(client) << client.error();
    return *client;
}

TEST(HttpClient, SendsTheAgentTheBearerAndTheBody)
{
    nettest::LoopbackHttp server([](auto const&) { return nettest::reply(201, R"({"ok":true})"); });
    auto client = make_client();
    // The bearer comes with the origin it is meant for. Here that matches the URL, so the token is
    // sent.
    auto outcome = client->send_blocking(net::HttpRequest::make(net::HttpMethod::Put, server.origin() + "/user/theme")
                                             .with_bearer({ "tok-1", server.origin() })
                                             .with_json(R"({"theme":"paper"})"));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(outcome->status, 201);
    EXPECT_EQ(outcome->body, R"({"ok":true})");
    EXPECT_EQ(outcome->content_type, "application/json");
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.target, "/user/theme");
    EXPECT_EQ(seen.headers["user-agent"], "Moravine/0.1.30");
    EXPECT_EQ(seen.headers["authorization"], "Bearer tok-1");
    EXPECT_EQ(seen.headers["content-type"], "application/json");
    EXPECT_EQ(seen.body, R"({"theme":"paper"})");
}

TEST(HttpClient, RefusesCredentialsItMustNotSend)
{
    nettest::LoopbackHttp server([](auto const&) { return nettest::reply(200, "{}"); });
    auto client = make_client();
    struct Case {
        char const* name;
        std::string url;
        net::Credentials credentials;
    };
    Case const cases[] = {
        { "line break in the token", server.origin() + "/user/me", { "abc\r\nX-Evil: 1", server.origin() } },
        { "another origin", server.origin() + "/user/me", { "abc", "http://127.0.0.1:1" } },
        { "another host", "http://localhost:" + std::to_string(server.port()) + "/x", { "abc", server.origin() } },
    };
    for (auto const& c : cases) {
        auto outcome = client->send_blocking(net::HttpRequest::get(c.url).with_bearer(c.credentials));
        EXPECT_FALSE(outcome) << c.name;
    }
    // The refusal has to come before anything is sent: the server saw no request at all.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, FollowsNoRedirect)
{
    nettest::LoopbackHttp server([](auto const&) {
        nettest::Reply r;
        // The target is a loopback port where no server is expected, so following the redirect
        // would end in an error and not in the 302 checked below.
        r.raw = "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n";
        return r;
    });
    auto client = make_client();
    auto outcome = client->send_blocking(net::HttpRequest::get(server.origin() + "/x").with_bearer({ "t", server.origin() }));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, 302);
}

TEST(HttpClient, TransportFailuresAndCutBodies)
{
    nettest::LoopbackHttp server([](nettest::SeenRequest const& request) {
        nettest::Reply r;
        // Announces 100 bytes but sends 11, so the client can tell that the body was cut.
        if (request.target == "/cut")
            r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part";
        else if (request.target == "/slow")
            r.hang = true;
        return r;
    });
    auto client = make_client();

    // No connection means no response, so the outcome itself is the error and has no status.
    auto refused = client->send_blocking(net::HttpRequest::get("http://127.0.0.1:1/x"));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.empty());

    auto malformed = client->send_blocking(net::HttpRequest::get("not a url"));
    EXPECT_FALSE(malformed);

    // libcurl can read file URLs, so the client has to turn down schemes other than HTTP itself.
    auto other_scheme = client->send_blocking(net::HttpRequest::get("file:///etc/passwd"));
    EXPECT_FALSE(other_scheme);

    auto cut = client->send_blocking(net::HttpRequest::get(server.origin() + "/cut"));
    // The status line and headers did arrive, so this counts as a response, and the cut shows only
    // in body_error.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->status, 200);
    EXPECT_TRUE(cut->body_error.has_value());

    auto slow = client->send_blocking(net::HttpRequest::get(server.origin() + "/slow").with_timeout(100ms));
    ASSERT_FALSE(slow);
}

TEST(HttpClient, AHandshakeThatNeverEndsHitsTheConnectLimit)
{
    // A port that takes the TCP connection (the system does, into the
    // backlog) but never answers the TLS greeting.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so bind picks a free one, and getsockname then writes the chosen port
    // back into address for the URL below.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    net::HttpSettings settings;
    settings.limits.connect = 500ms;
    auto client = net::HttpClient::create(settings);
    ASSERT_TRUE(client) << client.error();
    auto started = std::chrono::steady_clock::now();
    // A download, which has no overall limit: only the connect limit ends it.
    auto request = net::HttpRequest::get(fmt::format("https://127.0.0.1:{}/x", ntohs(address.sin_port)));
    request.time_limit = net::TimeLimit::StallsOnly;
    auto outcome = (*client)->send_blocking(std::move(request));
    auto took = std::chrono::steady_clock::now() - started;
    ::close(listener);
    ASSERT_FALSE(outcome);
    // The lower bound sits slightly under the 500 ms limit to allow for timer differences. It
    // shows that the limit ended the attempt and not an immediate refusal.
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, 5s);
    EXPECT_NE(outcome.error().message.find("timeout"), std::string::npos) << outcome.error().message;
}

TEST(HttpClient, AStalledRequestHoldsUpNoOther)
{
    nettest::LoopbackHttp server([](nettest::SeenRequest const& request) {
        nettest::Reply r = nettest::reply(200, "fast");
        if (request.target == "/stall")
            r.hang = true;
        return r;
    });
    auto client = make_client();
    std::promise<void> stalled_done;
    // The callback refers to a local promise, so it has to run before the test function ends. The
    // shutdown below brings that about.
    client->submit(net::HttpRequest::get(server.origin() + "/stall"), [&](net::HttpOutcome) { stalled_done.set_value(); });
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        auto outcome = client->send_blocking(net::HttpRequest::get(server.origin() + "/fast"));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->body, "fast");
    }
    // One stalled transfer that blocked the rest would keep these five requests waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // The five quick requests are no longer counted, which leaves the stalled one.
    EXPECT_EQ(client->in_flight(), 1u);
    // Shutting down answers the stalled request.
    client->shutdown();
    EXPECT_EQ(stalled_done.get_future().wait_for(5s), std::future_status::ready);
    // After the shutdown new requests fail, although the server is still running.
    EXPECT_FALSE(client->send_blocking(net::HttpRequest::get(server.origin() + "/fast")));
}

TEST(HttpClient, MultipartUpload)
{
    nettest::LoopbackHttp server([](auto const&) { return nettest::reply(200, "{}"); });
    auto client = make_client();
    auto outcome = client->send_blocking(net::HttpRequest::make(net::HttpMethod::Post, server.origin() + "/rooms/1/files")
                                             .with_multipart({ "file", "a b.txt", "text/plain", "hello" }));
    ASSERT_TRUE(outcome);
    auto seen = server.requests().at(0);
    // The header also carries a boundary that is not known in advance, so the test looks for parts
    // of the text instead of comparing the whole.
    EXPECT_NE(seen.headers["content-type"].find("multipart/form-data"), std::string::npos);
    EXPECT_NE(seen.body.find("name=\"file\""), std::string::npos);
    EXPECT_NE(seen.body.find("filename=\"a b.txt\""), std::string::npos);
    EXPECT_NE(seen.body.find("Content-Type: text/plain"), std::string::npos);
    EXPECT_NE(seen.body.find("hello"), std::string::npos);

    // The type ends up in a header line of the part, so one holding a line break must be refused
    // and not written out.
    auto bad_type = client->send_blocking(net::HttpRequest::make(net::HttpMethod::Post, server.origin() + "/x")
                                              .with_multipart({ "file", "a", "not a type\r\n", "x" }));
    EXPECT_FALSE(bad_type);
}

}
