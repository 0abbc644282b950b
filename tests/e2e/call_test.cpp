// The roads of a voice call between two windows, with the engine faked:
// placing, ringing, accepting, hanging up, declining and ringing out.

#include "call/registry.h"
#include "e2e/client.h"
#include "e2e/fake_call_engine.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

using app::CallPhase;

class Call : public test_support::TestServiceFixture { };

ClientOptions with_engine()
{
    ClientOptions options;
    options.call_engine = fake_call_engine();
    return options;
}

bool in_phase(Client& client, CallPhase phase)
{
    return client.app().call && client.app().call->phase == phase;
}

// Both signed in, alice has placed a call to bob, and bob's window rings.
struct Pair {
    explicit Pair(test_support::TestService const& service)
        : alice(service, with_engine())
        , bob(service, with_engine())
    {
    }

    bool ring()
    {
        if (!alice.sign_in_as("alice") || !bob.sign_in_as("bob"))
            return false;
        auto bob_key = "db-" + std::to_string(bob.app().me->id);
        alice.app().start_call(bob_key, alice.app().gui());
        alice.frame();
        return alice.app().call && bob.run_until([&] { return in_phase(bob, CallPhase::Ringing) && bob.shows("Incoming voice call"); });
    }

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
        EXPECT_TRUE(side->shows("0:00") || side->shows("0:01")) << side->app().me->name;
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
