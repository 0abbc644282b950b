/*
 * Runs live WebSocket sessions against a test service and checks both sides: the events a session
 * posts, and the frames and handshakes the service records. A test that needs a fault adds it
 * before connecting, so that the first connection meets it, then signs in, connects and waits for
 * events by kind. These waits count from the start of the log, so a second Connected means one
 * reconnect. The TLS tests do the same over wss, once with a valid certificate and then with three
 * that must be refused.
 */
#include "net/runtime.h"
#include "net/session.h"

#include "support/net_fixture.h"

#include "json/json.h"
#include "util/ascii.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono_literals;
namespace command = net::command;
namespace client = protocol::client;
namespace event = net::event;

// The header names of every live-session handshake the service saw, in
// lower case.
std::vector<std::set<std::string>> handshake_headers(test_support::TestService const& service)
{
    std::vector<std::set<std::string>> out;
    auto requests = json::parse_json_value(service.recorded_requests().body);
    // A reply that does not parse gives an empty list, which the callers' check for exactly one
    // handshake turns into a failure.
    if (!requests)
        return out;
    for (auto const& request : requests->as_array()) {
        // The record also holds plain HTTP requests such as the sign-in, which carry other
        // headers.
        if (request.find("path")->as_string() != "/ws")
            continue;
        // One set for each handshake, so neither the order of the headers nor a repeated name
        // affects the comparison.
        auto& names = out.emplace_back();
        for (auto const& name : request.find("headers")->as_array())
            names.insert(util::ascii_lowered(name.as_string()));
    }
    return out;
}

// The protocol's own handshake and nothing more: no user agent, no
// authorization (the token is in the query).
std::set<std::string> const plain_handshake { "host", "upgrade", "connection", "sec-websocket-key", "sec-websocket-version" };

class LiveSession : public nettest::NetFixture {
protected:
    // Faults and changed timings have to be ready before this call, because the first connection
    // attempt follows from it. A failed sign-in ends just this helper, not the test, which then
    // fails at its next wait.
    void connect_alice(net::Timings timings = nettest::quick_timings())
    {
        start_net(timings);
        ASSERT_TRUE(sign_in("alice", "alice-pass"));
        send(command::Connect { "Alice Example" });
    }

    std::size_t disconnections() { return log().count("Disconnected"); }
    // Needs at least one Disconnected in the log, so wait for that event first.
    std::string last_reason() { return log().all<event::Disconnected>().back()->reason; }
};

TEST_F(LiveSession, OpensWithJoinAndPostsWhatTheServiceSends)
{
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    // The service answers Join with Connected and the user list.
    ASSERT_TRUE(log().wait_for_kind("ServerMessage", 2));
    service.push_frame("db-1", R"({"type":"Typing","from":"db-2","name":"Bob","room_id":1})");
    service.push_frame("db-1", "this is not JSON");
    service.push_frame("db-1", R"({"type":"RoomLeft"})");
    // RoomLeft is pushed after the frame that is not JSON, so its arrival shows that the session
    // read on past the bad one.
    ASSERT_TRUE(log().wait_for([&](auto const& events) {
        for (auto const& e : events)
            if (auto const* m = std::get_if<event::ServerMessage>(&e); m && std::holds_alternative<protocol::server::RoomLeft>(*m->message))
                return true;
        return false;
    }));
    // The bad frame did not cost the connection either.
    EXPECT_EQ(disconnections(), 0u);
    auto frames = frames_received("db-1");
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], R"({"type":"Join","name":"Alice Example"})");
}

TEST_F(LiveSession, TheHandshakeCarriesOnlyTheProtocolsHeaders)
{
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    auto handshakes = handshake_headers(service);
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0], plain_handshake);
}

TEST_F(LiveSession, HeartbeatsGoOutAndPongsKeepItAlive)
{
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    // Two silence limits pass; the service answers every Ping.
    log().settle(1700ms);
    EXPECT_EQ(disconnections(), 0u);
    auto frames = frames_received("db-1");
    auto pings = std::count(frames.begin(), frames.end(), std::string(R"({"type":"Ping"})"));
    // Five in 1700 ms is one every 340 ms on average. The exact number depends on scheduling, so
    // this is a lower bound.
    EXPECT_GE(pings, 5);
}

TEST_F(LiveSession, ASilentServerIsGivenUpAndReconnected)
{
    // With a count of 1 the fault is used up by the first connection, and the reconnect finds a
    // service that answers.
    service.add_fault(R"({"target":"ws","action":"silent","count":1})");
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("Disconnected"));
    EXPECT_EQ(last_reason(), "no answer from the server");
    ASSERT_TRUE(log().wait_for_kind("Connected", 2));
}

TEST_F(LiveSession, AServerThatStopsAnsweringPingsIsGivenUp)
{
    service.add_fault(R"({"target":"ws","action":"no_pong","count":1})");
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("Disconnected"));
    EXPECT_EQ(last_reason(), "no answer from the server");
}

TEST_F(LiveSession, DroppedConnectionsPauseAndReconnect)
{
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    ASSERT_TRUE(log().wait_for_kind("ServerMessage"));
    service.drop_sessions("db-1", test_support::Drop::Clean);
    ASSERT_TRUE(log().wait_for_kind("Connected", 2));
    EXPECT_EQ(log().all<event::Disconnected>().at(0)->reason, "closed by server");
    // Each connection starts with two server messages, so the third must come from the second
    // connection and shows that it has joined and can be dropped.
    ASSERT_TRUE(log().wait_for_kind("ServerMessage", 3));
    service.drop_sessions("db-1", test_support::Drop::Abrupt);
    ASSERT_TRUE(log().wait_for_kind("Connected", 3));
    EXPECT_EQ(disconnections(), 2u);
}

TEST_F(LiveSession, AServerThatClosesRightAfterAcceptingGetsNoTightLoop)
{
    auto timings = nettest::quick_timings();
    // Long enough for the two pauses, 400 ms together, to stand out from an immediate retry.
    timings.pause_unit = 200ms;
    service.add_fault(R"({"target":"ws","action":"close","count":3})");
    auto started = std::chrono::steady_clock::now();
    connect_alice(timings);
    ASSERT_TRUE(log().wait_for_kind("Disconnected", 3));
    // Three failures with a pause of at least one unit after each of the
    // first two: no immediate retry.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2 * timings.pause_unit);
    // The service accepts before it closes, so the three short connections posted Connected as
    // well and the lasting one is the fourth.
    ASSERT_TRUE(log().wait_for_kind("Connected", 4, 15s));
}

TEST_F(LiveSession, AHandshakeThatNeverEndsTimesOut)
{
    auto timings = nettest::quick_timings();
    timings.connect_timeout = 300ms;
    service.add_fault(R"({"target":"ws","action":"hang","count":1})");
    auto started = std::chrono::steady_clock::now();
    connect_alice(timings);
    ASSERT_TRUE(log().wait_for_kind("Disconnected"));
    // The lower bound tells a real timeout from a connection that failed at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(last_reason(), "connecting timed out");
    ASSERT_TRUE(log().wait_for_kind("Connected"));
}

TEST_F(LiveSession, TenFailuresInARowThenConnected)
{
    auto timings = nettest::quick_timings();
    // Ten pauses have to fit into the 20 s wait below, so the unit is tiny.
    timings.pause_unit = 5ms;
    service.add_fault(R"({"target":"ws","action":"reject","count":10})");
    connect_alice(timings);
    ASSERT_TRUE(log().wait_for_kind("Connected", 1, 20s));
    EXPECT_EQ(disconnections(), 10u);
    auto kinds = log().kinds();
    // Each failed attempt: Connecting, then Disconnected, and never Connected.
    auto first_connected = std::find(kinds.begin(), kinds.end(), "Connected");
    // Ten rejected attempts plus the one that succeeds make eleven.
    EXPECT_EQ(std::count(kinds.begin(), first_connected, "Connecting"), 11);
}

TEST_F(LiveSession, RetryCutsAPauseAndQueuedMessagesFollowTheJoin)
{
    auto timings = nettest::quick_timings();
    // Far longer than the 5 s wait for Connected below, so a connection in that time can come from
    // the retry signal alone and not from the pause running out.
    timings.pause_unit = 30s;
    service.add_fault(R"({"target":"ws","action":"reject","count":1})");
    connect_alice(timings);
    ASSERT_TRUE(log().wait_for_kind("Disconnected"));
    for (auto text : { "one", "two", "three" })
        send(command::Ws { client::Chat { text, std::nullopt } });
    log().settle(100ms);
    // Still the first attempt: queued messages do not cut the pause short.
    EXPECT_EQ(log().count("Connecting"), 1u);
    reconnect->fire();
    ASSERT_TRUE(log().wait_for_kind("Connected", 1, 5s));
    std::vector<std::string> frames;
    // The predicate keeps the frames it fetched, and the checks below use that same list: the Join
    // and three chats.
    ASSERT_TRUE(log().wait_for([&](auto const&) {
        frames = frames_received("db-1");
        return frames.size() >= 4;
    }));
    EXPECT_EQ(frames[0], R"({"type":"Join","name":"Alice Example"})");
    // Frame 0 is the Join, so chat i is at i + 1. The expected text comes from the protocol's own
    // serializer, which makes this a check of order and completeness, not of the wire format.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i + 1], *protocol::serialize(client::Chat { std::vector<std::string> { "one", "two", "three" }[i], std::nullopt }));
}

TEST_F(LiveSession, SignOutClosesTheConnection)
{
    connect_alice();
    ASSERT_TRUE(log().wait_for_kind("ServerMessage"));
    send(command::SignOut {});
    ASSERT_TRUE(log().wait_for([&](auto const&) { return service.control("GET", "/connections").body == "[]"; }, 5s));
    // Leaves time for a late Disconnected, which must not come: a connection closed by signing out
    // is not reported as lost.
    log().settle(200ms);
    EXPECT_EQ(disconnections(), 0u);
}

// TLS: a session over wss with the test CA, and the certificates a client
// must refuse.
class TlsSession : public nettest::NetFixture {
protected:
    // Reads the mode when called, so a derived fixture has to set it before the service is
    // started.
    test_support::TestServiceOptions service_options() const override
    {
        test_support::TestServiceOptions options;
        options.tls = mode;
        return options;
    }
    test_support::Tls mode { test_support::Tls::Valid };
};

TEST_F(TlsSession, SignsInAndConnectsOverTls)
{
    // Without this check the test could pass over a plain connection and prove nothing about TLS.
    ASSERT_TRUE(service.base_url().starts_with("https://"));
    start_net();
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    send(command::Connect { "Alice Example" });
    ASSERT_TRUE(log().wait_for_kind("ServerMessage"));
    auto handshakes = handshake_headers(service);
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0], plain_handshake);
}

// Runs each test once for every certificate in the suite's list below.
struct RefusedTls : TlsSession, testing::WithParamInterface<test_support::Tls> {
    // The mode belongs to the base class, which has already set it to Valid, so it is assigned in
    // the body rather than initialized.
    RefusedTls() { mode = GetParam(); }
};

TEST_P(RefusedTls, BothTransportsRefuseTheServer)
{
    start_net();
    send(command::SignIn { service.base_url(), "alice", "alice-pass" });
    ASSERT_TRUE(log().wait_for_kind("SignInFailed"));
    EXPECT_TRUE(log().first<event::SignInFailed>()->text.starts_with("Could not reach the server: ")) << log().first<event::SignInFailed>()->text;

    // The live session refuses the certificate too. The token is a real
    // one, so nothing but the certificate can keep the session out.
    std::string const token = service.issue_token("alice");
    ASSERT_FALSE(token.empty());
    // The sign-in failed, so the fixture has no session to connect. This one is spawned by hand,
    // with its own runtime, event log and outgoing channel.
    auto runtime = std::move(*net::Runtime::create());
    auto [tx, rx] = net::make_channel<net::PostedEvent>();
    nettest::EventLog events(std::move(rx));
    auto [out, outgoing] = net::make_channel<protocol::ClientMessage>();
    auto timings = nettest::quick_timings();
    timings.pause_unit = 10ms;
    net::spawn_session(runtime->executor(),
        { net::EventSink(tx, nullptr), token, service.base_url(), "Alice Example", std::move(outgoing),
            net::make_beast_connector(*runtime, { service.ca_file() }), net::no_call_hooks(), std::make_shared<net::ReconnectSignal>(),
            net::boot_clock(), timings });
    // The second Disconnected shows that a refused certificate is retried like other failures. The
    // 10 ms pause unit keeps that wait short.
    ASSERT_TRUE(events.wait_for_kind("Disconnected", 2));
    EXPECT_EQ(events.count("Connected"), 0u);
    auto const* reason = events.first<event::Disconnected>();
    // The reason names the failure, never the address with its token.
    EXPECT_EQ(reason->reason.find(token), std::string::npos);
    EXPECT_EQ(reason->reason.find("ws?"), std::string::npos);
    EXPECT_FALSE(reason->reason.empty());
    out.close();
    events.settle(50ms);
    EXPECT_EQ(service.control("GET", "/connections").body, "[]");
}

INSTANTIATE_TEST_SUITE_P(Certificates, RefusedTls,
    testing::Values(test_support::Tls::Expired, test_support::Tls::WrongHost, test_support::Tls::SelfSigned),
    [](auto const& info) {
        // The names become part of the test names, where GoogleTest accepts no duplicates. A
        // further certificate in the list needs a case of its own, or it would share the name
        // SelfSigned.
        switch (info.param) {
        case test_support::Tls::Expired: return std::string("Expired");
        case test_support::Tls::WrongHost: return std::string("WrongHost");
        default: return std::string("SelfSigned");
        }
    });

}
