// The roads of a voice call between two windows, with the engine faked:
// placing, ringing, accepting, hanging up, declining and ringing out.

#include "call/registry.h"
#include "e2e/client.h"
#include "e2e/fake_call_engine.h"
#include "support/recorded_frames.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

using app::CallPhase;

class Call : public test_support::TestServiceFixture { };

ClientOptions with_engine(std::shared_ptr<std::atomic<int>> socket_backs = nullptr)
{
    ClientOptions options;
    options.call_engine = fake_call_engine(std::move(socket_backs));
    return options;
}

// The demo accounts' user keys.
constexpr char const* alice_key = "db-1";
constexpr char const* bob_key = "db-2";

bool in_phase(Client& client, CallPhase phase)
{
    return client.app().call && client.app().call->phase == phase;
}

// Both signed in, alice has placed a call to bob, and bob's window rings.
struct Pair {
    explicit Pair(test_support::TestService const& service)
        : alice_socket_backs(std::make_shared<std::atomic<int>>(0))
        , alice(service, with_engine(alice_socket_backs))
        , bob(service, with_engine())
    {
    }

    bool connect()
    {
        if (!ring() || !bob.click_id("banner-accept"))
            return false;
        return bob.run_until([&] {
            alice.frame();
            return in_phase(alice, CallPhase::Connected) && in_phase(bob, CallPhase::Connected);
        }, 15s);
    }

    bool ring()
    {
        if (!alice.sign_in_as("alice") || !bob.sign_in_as("bob"))
            return false;
        alice.app().start_call(bob_key, alice.app().gui());
        alice.frame();
        return alice.app().call && bob.run_until([&] { return in_phase(bob, CallPhase::Ringing) && bob.shows("Incoming voice call"); });
    }

    // Declared first: alice's engine gets it.
    std::shared_ptr<std::atomic<int>> alice_socket_backs;
    Client alice;
    Client bob;
};

TEST_F(Call, BobAcceptsFromTheBannerAndAliceHangsUp)
{
    Pair p(service);
    ASSERT_TRUE(p.ring());
    EXPECT_TRUE(p.alice.shows("Calling\u2026"));
    EXPECT_TRUE(p.bob.shows(p.bob.app().call->peer_name));
    EXPECT_FALSE(p.bob.app().call->peer_name.empty());
    ASSERT_TRUE(p.bob.click_id("banner-accept"));

    // Both engines start and hear each other's signals through the service.
    auto both_connected = [&] {
        p.alice.frame();
        return in_phase(p.alice, CallPhase::Connected) && in_phase(p.bob, CallPhase::Connected);
    };
    ASSERT_TRUE(p.bob.run_until(both_connected, 15s));
    p.alice.frame();
    p.bob.frame();
    for (Client* side : { &p.alice, &p.bob }) {
        EXPECT_TRUE(side->shows("0:00") || side->shows("0:01"));
        EXPECT_TRUE(side->shows("Mute"));
        EXPECT_TRUE(side->shows("End"));
        EXPECT_EQ(side->calls()->active_call_id(), side->app().call->call_id);
    }

    ASSERT_TRUE(p.alice.click_id("call-end"));
    EXPECT_FALSE(p.alice.app().call);
    EXPECT_EQ(p.alice.calls()->active_call_id(), std::nullopt);
    ASSERT_TRUE(p.bob.run_until([&] { return !p.bob.app().call; }, 15s));
    EXPECT_EQ(p.bob.calls()->active_call_id(), std::nullopt);
    EXPECT_FALSE(p.bob.shows("End"));
}

TEST_F(Call, BobDeclinesAndNoEngineStarts)
{
    Pair p(service);
    ASSERT_TRUE(p.ring());
    ASSERT_TRUE(p.bob.click_id("banner-decline"));
    EXPECT_FALSE(p.bob.app().call);
    ASSERT_TRUE(p.alice.run_until([&] { return !p.alice.app().call; }, 15s));
    p.bob.frame();
    EXPECT_FALSE(p.bob.shows("Incoming voice call"));
    // Neither engine ran, and nothing is left held for the call.
    for (Client* side : { &p.alice, &p.bob }) {
        EXPECT_EQ(side->calls()->active_call_id(), std::nullopt);
        EXPECT_TRUE(side->calls()->pending().empty());
    }
}

// A dropped live session during a call: the new one sends Join, then
// CallResume with the call id, and only then does the engine hear that the
// session is back; the call goes on.
TEST_F(Call, ALiveSessionThatComesBackResumesTheRunningCall)
{
    Pair p(service);
    ASSERT_TRUE(p.connect());
    auto id = p.alice.app().call->call_id;
    EXPECT_EQ(p.alice_socket_backs->load(), 0);
    ASSERT_TRUE(service.drop_sessions(alice_key).ok());
    ASSERT_TRUE(p.alice.run_until([&] { return p.alice_socket_backs->load() == 1; }, 20s));
    auto frames = test_support::received_texts(service, alice_key);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_NE(frames[0].find(R"("type":"Join")"), std::string::npos) << frames[0];
    EXPECT_EQ(frames[1], R"({"type":"CallResume","call_id":")" + id + R"("})");
    p.bob.run_for(300ms);
    EXPECT_TRUE(p.alice.app().call);
    EXPECT_TRUE(p.bob.app().call);
}

// The stand-in's own ring timeout, 30 s as the service's.
TEST_F(Call, AnUnansweredCallRingsOutAfterThirtySeconds)
{
    Pair p(service);
    ASSERT_TRUE(p.ring());
    auto started = std::chrono::steady_clock::now();
    auto both_ended = [&] {
        p.alice.frame();
        return !p.alice.app().call && !p.bob.app().call;
    };
    ASSERT_TRUE(p.bob.run_until(both_ended, 45s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 25s);
    p.alice.frame();
    EXPECT_FALSE(p.alice.shows("Calling\u2026"));
    EXPECT_EQ(p.alice.app().status.text.value_or(""), "No answer.");
}

}
}
