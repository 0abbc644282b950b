/*
 * Starts the service through TestService and checks its addresses, tokens, control calls, TLS
 * modes and shutdown. Tests on a fixture get a fresh service from SetUp(). The plain TEST cases
 * build their own, since one needs a start for each certificate mode and the other calls stop()
 * midway.
 */
#include "support/test_service.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::Drop;
using test_support::Seed;
using test_support::TestService;
using test_support::TestServiceFixture;
using test_support::TestServiceOptions;
using test_support::Tls;

bool contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(TestServiceFixture, StartsOnAFreeLoopbackPortAndAnswers)
{
    EXPECT_TRUE(service.base_url().starts_with("http://127.0.0.1:"));
    EXPECT_TRUE(service.alt_base_url().starts_with("http://127.0.0.1:"));
    EXPECT_NE(service.base_url(), service.alt_base_url());
    EXPECT_TRUE(service.ca_file().empty());

    auto token = service.issue_token("alice");
    ASSERT_FALSE(token.empty());
    auto rooms = service.request("GET", "/rooms", {}, token);
    EXPECT_EQ(rooms.status, 200);
    EXPECT_TRUE(contains(rooms.body, R"("name":"General")"));
    // The same path without a token gives 401, so the 200 above depends on the token.
    EXPECT_EQ(service.request("GET", "/rooms").status, 401);

    auto login = service.request("POST", "/login", R"({"email":"bob","password":"bob-pass"})");
    EXPECT_EQ(login.status, 200);
    EXPECT_TRUE(contains(login.body, R"("token":")"));
    EXPECT_TRUE(contains(service.log(), "GET /rooms 200"));
    // The token was sent with the /rooms request that the log shows, yet its text must not appear
    // there.
    EXPECT_FALSE(contains(service.log(), token));
}

TEST_F(TestServiceFixture, ControlCallsReachTheService)
{
    auto token = service.issue_token("carol");
    // The rule turns a valid token away with 401 on this path. The 200 after clear_faults() shows
    // that the token itself stayed valid.
    auto rule = service.add_fault(R"({"target":"http","action":"reject_token","path":"/user/me"})");
    EXPECT_EQ(rule.status, 201) << rule.body;
    EXPECT_EQ(service.request("GET", "/user/me", {}, token).status, 401);
    EXPECT_TRUE(service.clear_faults());
    EXPECT_EQ(service.request("GET", "/user/me", {}, token).status, 200);

    EXPECT_TRUE(service.change_settings(R"({"rest_form":"array"})"));
    EXPECT_TRUE(service.request("GET", "/user/me", {}, token).body.starts_with("[3,\"Carol Example\""));
    EXPECT_FALSE(service.change_settings(R"({"rest_form":"sideways"})"));

    auto requests = service.recorded_requests();
    EXPECT_TRUE(contains(requests.body, R"("path":"/user/me")"));
    EXPECT_TRUE(contains(requests.body, R"("authorization":"bearer")"));

    // With the Empty seed no token is issued for alice; reset() without an argument goes back to
    // the Demo seed.
    EXPECT_TRUE(service.reset(Seed::Empty));
    EXPECT_TRUE(service.issue_token("alice").empty());
    EXPECT_TRUE(service.reset());
    EXPECT_FALSE(service.issue_token("alice").empty());

    // This test opens no live session, so the push reaches none and the record of frames is empty.
    EXPECT_EQ(service.push_frame("db-1", "{\"type\":\"Pong\"}\n").body, R"({"sent":0})");
    EXPECT_EQ(service.drop_sessions("db-1", Drop::Clean).status, 200);
    EXPECT_EQ(service.recorded_frames("db-1").body, "[]");
    EXPECT_EQ(service.add_fault(R"({"target":"ws","action":"nonsense"})").status, 400);
}

class TlsServiceTest : public TestServiceFixture {
protected:
    // SetUp() reaches this override through the virtual call. Seed and timeout keep their
    // defaults.
    TestServiceOptions service_options() const override { return { .tls = Tls::Valid }; }
};

TEST_F(TlsServiceTest, ServesHttpsSignedByItsTestAuthority)
{
    EXPECT_TRUE(service.base_url().starts_with("https://127.0.0.1:"));
    ASSERT_FALSE(service.ca_file().empty());
    // request() gives ca_file() to libcurl, so a 200 means the certificate was verified against
    // it.
    auto reply = service.request("GET", "/privacy");
    EXPECT_EQ(reply.status, 200) << reply.error;
}

TEST(TestService, RefusedCertificatesFailTheRequest)
{
    for (auto tls : { Tls::Expired, Tls::WrongHost, Tls::SelfSigned }) {
        TestService service;
        auto started = service.start({ .seed = Seed::Empty, .tls = tls });
        ASSERT_TRUE(started.has_value()) << started.error();
        auto reply = service.request("GET", "/privacy");
        // The TLS handshake fails before any HTTP answer, so the status stays 0 and `error` holds
        // libcurl's text.
        EXPECT_EQ(reply.status, 0);
        EXPECT_FALSE(reply.error.empty());
        // The test's own control calls still get through.
        EXPECT_TRUE(service.reset(Seed::Demo));
        EXPECT_FALSE(service.issue_token("alice").empty());
    }
}

TEST(TestService, StopsAndFreesItsPort)
{
    TestService service;
    ASSERT_TRUE(service.start({ .seed = Seed::Empty }).has_value());
    auto base_url = service.base_url();
    EXPECT_TRUE(service.running());
    EXPECT_FALSE(service.start().has_value());
    service.stop();
    EXPECT_FALSE(service.running());
    service.stop();
    // base_url() keeps its value after stop(), so this request is really tried and finds nobody
    // listening.
    EXPECT_EQ(service.request("GET", "/privacy").status, 0);
    EXPECT_TRUE(contains(service.log(), "loopback service ready at " + base_url));
}

}
