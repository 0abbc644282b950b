// Tick and recovery timers: offer re-sends, ICE restarts, the loss clock,
// the give-up and the socket-back step.

#include "harness.h"

namespace {

using namespace engine_test;
using call::CallRole;
using rtc::PeerConnectionState;

// The peer is looked up when the time comes, not when the step is scheduled. h is held by
// reference and must outlive the run.
void connect_at(Harness& h, std::chrono::milliseconds when)
{
    h.at(when, [&h] { h.peer()->emit_pc_state(PeerConnectionState::Connected); });
}
void lose_at(Harness& h, std::chrono::milliseconds when, PeerConnectionState state = PeerConnectionState::Disconnected)
{
    h.at(when, [&h, state] { h.peer()->emit_pc_state(state); });
}

// Stamps every operation of the fake with the whole seconds elapsed.
class TimedHarness : public Harness {
public:
    using Harness::Harness;
    // Elapsed seconds at each signal of the given kind.
    std::vector<long> times(std::string const& kind) const
    {
        // The whole text must match: "create_offer" does not find "create_offer ice_restart".
        std::vector<long> out;
        for (auto const& [k, t] : stamps) {
            if (k == kind)
                out.push_back(t);
        }
        return out;
    }
    // Filled through the hook that run_timed installs; a plain run leaves it empty.
    std::vector<std::pair<std::string, long>> stamps;
};

// Wraps the test's own script, so h.stack.script must be set before this call. That script runs
// first because it may set on_operation; the stamping hook is then put around whatever it left.
call::EngineResult run_timed(TimedHarness& h, CallRole role)
{
    h.stack.script = [&h, inner = h.stack.script](rtc::FakePeer& p) {
        if (inner)
            inner(p);
        auto previous = p.on_operation;
        p.on_operation = [&h, previous](std::string_view op) {
            // Stamped before the test's own hook runs, so an operation whose hook advances the
            // clock keeps its start time. Fractions are cut off: 3.9 s is stored as 3.
            h.stamps.emplace_back(std::string(op),
                static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(h.clock.elapsed()).count()));
            if (previous)
                previous(op);
        };
    };
    return h.run(role);
}

// Timed re-sends come at 8, 16 and 24 s and then stop. The socket-back one at 50 s goes beyond
// that limit and leaves the count at 3, hence the repeated attempt. With the first offer that
// makes five signals.
TEST(EngineRecovery, AnUnansweredOfferIsResentThreeTimesEightSecondsApartThenOnlyOnSocketBack)
{
    TimedHarness h;
    h.at(50s, [&] { h.send(call::command::SocketBack {}); });
    h.at(55s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(run_timed(h, CallRole::Caller));
    EXPECT_EQ(h.times("local_description"), (std::vector<long> { 8, 16, 24, 50 }));
    EXPECT_EQ(h.diags("offer_resent"),
        (std::vector<std::string> {
            R"({"attempt":1})", R"({"attempt":2})", R"({"attempt":3})", R"({"attempt":3})" }));
    auto signals = h.signals();
    ASSERT_EQ(signals.size(), 5u);
    for (auto const& s : signals) {
        EXPECT_EQ(s.kind, "offer");
        EXPECT_EQ(s.data, R"({"sdp":"v=0 offer 1","type":"offer"})") << "the same local description each time";
    }
}

// The socket-back re-send is not counted as an attempt, so the three timed ones still follow, at
// 13, 21 and 29 s instead of 8, 16 and 24 s.
TEST(EngineRecovery, ASocketBackResendsAtOnceAndRestartsTheEightSecondWait)
{
    TimedHarness h;
    h.at(5s, [&] { h.send(call::command::SocketBack {}); });
    h.at(30s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(run_timed(h, CallRole::Caller));
    EXPECT_EQ(h.diags("offer_resent"),
        (std::vector<std::string> { R"({"attempt":0})", R"({"attempt":1})", R"({"attempt":2})", R"({"attempt":3})" }));
    EXPECT_EQ(h.diags("socket_back"), std::vector<std::string> { R"({"answered":false,"lost":false})" });
    // The first timed re-send comes 8 s after the socket-back one.
    EXPECT_EQ(h.times("local_description"), (std::vector<long> { 5, 13, 21, 29 }));
}

TEST(EngineRecovery, TheFirstTickFindsTheOfferFreshAndAnAnswerStopsTheResends)
{
    Harness h;
    // One second before the first re-send would be due. The run to 40 s also passes the later ones
    // at 16 and 24 s.
    h.at(7s, [&] { h.send(answer()); });
    h.at(40s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Caller));
    EXPECT_TRUE(h.diags("offer_resent").empty());
    EXPECT_EQ(h.signal_kinds(), std::vector<std::string> { "offer" });
}

TEST(EngineRecovery, ConnectedWithoutALossReportsNothingButClearsTheOfferTime)
{
    Harness h;
    // No answer came, so if the offer time were kept, re-sends would follow at 8, 16 and 24 s. A
    // "recovered" needs a loss before it.
    connect_at(h, 3s);
    h.at(30s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Caller));
    EXPECT_TRUE(h.diags("recovered").empty());
    EXPECT_TRUE(h.diags("offer_resent").empty()) << "no offer time left to re-send from";
}

// The diagnostic is sent for both roles, but only the caller acts. Unanswered, it re-sends the
// offer, even when lost; answered and lost, it restarts ICE; answered and up, it does nothing.
TEST(EngineRecovery, SocketBackActsOnlyForTheCallerAndOnlyAsTheStateRequires)
{
    struct Case {
        char const* what;
        CallRole role;
        bool answered;
        bool lost;
        char const* socket_back;
        std::size_t resends;
        std::size_t restarts;
    } const cases[] = {
        { "callee", CallRole::Callee, false, false, R"({"answered":false,"lost":false})", 0, 0 },
        { "callee lost", CallRole::Callee, true, true, R"({"answered":true,"lost":true})", 0, 0 },
        { "caller up", CallRole::Caller, true, false, R"({"answered":true,"lost":false})", 0, 0 },
        { "caller lost", CallRole::Caller, true, true, R"({"answered":true,"lost":true})", 0, 1 },
        { "caller unanswered and lost", CallRole::Caller, false, true, R"({"answered":false,"lost":true})", 1, 0 },
    };
    for (auto const& c : cases) {
        Harness h;
        if (c.answered)
            h.at(1s, [&h, role = c.role] { h.send(role == CallRole::Caller ? answer() : offer()); });
        // The loss is scheduled ahead of the command due at the same time; the expected
        // "lost":true needs it to be handled first.
        if (c.lost)
            lose_at(h, 1500ms);
        // 0 s into the loss: a restart needs no 2 s here.
        h.at(1500ms, [&] { h.send(call::command::SocketBack {}); });
        // Ends before the tick at 2 s, so the counts come from the socket-back step alone.
        h.at(1900ms, [&] { h.send(call::command::Hangup {}); });
        ASSERT_TRUE(h.run(c.role)) << c.what;
        EXPECT_EQ(h.diags("socket_back"), std::vector<std::string> { c.socket_back }) << c.what;
        EXPECT_EQ(h.diags("offer_resent").size(), c.resends) << c.what;
        EXPECT_EQ(h.diags("ice_restart").size(), c.restarts) << c.what;
    }
}

TEST(EngineRecovery, AShortLossRecoversWithoutARestartALongerOneRestartsAfterTwoSeconds)
{
    {
        Harness h;
        h.at(1s, [&] { h.send(answer()); });
        // Lost for 1.9 s. The tick at 3 s finds the loss 1 s old, and by the tick at 4 s the
        // connection is back.
        lose_at(h, 2s);
        connect_at(h, 3900ms);
        h.at(10s, [&] { h.send(call::command::Hangup {}); });
        ASSERT_TRUE(h.run(CallRole::Caller));
        EXPECT_TRUE(h.diags("ice_restart").empty());
        EXPECT_EQ(h.diags("recovered"), std::vector<std::string> { R"({"after_ms":1900,"restarts":0})" });
    }
    {
        TimedHarness h;
        h.at(1500ms, [&] { h.send(answer()); });
        lose_at(h, 2500ms);
        // Had this second state restarted the loss clock, the first restart would come at 6 s and
        // after_ms would be 8500 instead of 9500.
        lose_at(h, 3500ms, PeerConnectionState::Failed); // keeps the first loss time
        connect_at(h, 12s);
        h.at(14s, [&] { h.send(call::command::Hangup {}); });
        ASSERT_TRUE(run_timed(h, CallRole::Caller));
        // Ticks at whole seconds: the loss is 2 s old at 4.5 s, so the tick
        // at 5 s restarts; the next one 5 s later, at 10 s.
        EXPECT_EQ(h.times("create_offer ice_restart"), (std::vector<long> { 5, 10 }));
        EXPECT_EQ(h.diags("ice_restart"), (std::vector<std::string> { R"({"attempt":1})", R"({"attempt":2})" }));
        EXPECT_EQ(h.diags("recovered"), std::vector<std::string> { R"({"after_ms":9500,"restarts":2})" });
        // Each restart's offer is signalled after its diagnostic.
        EXPECT_EQ(h.signal_kinds(), (std::vector<std::string> { "offer", "offer", "offer" }));
    }
}

// A successful restart holds off the next one for 5 s, a failed one for only 1 s. Both raise the
// count, so the success at 5 s is attempt 3 and the recovery reports three restarts.
TEST(EngineRecovery, AFailedRestartIsRetriedASecondLaterAndCounted)
{
    TimedHarness h;
    h.at(1s, [&] { h.send(answer()); });
    lose_at(h, 1s);
    // From 2.5 s on, offers cannot be made.
    h.at(2500ms, [&] { h.peer()->offer_error = "no offer now"; });
    h.at(4500ms, [&] { h.peer()->offer_error.reset(); });
    connect_at(h, 9500ms);
    h.at(10s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(run_timed(h, CallRole::Caller));
    // 3 s fails, 4 s fails, 5 s succeeds, next at 10 s would be after the end.
    EXPECT_EQ(h.times("create_offer ice_restart"), (std::vector<long> { 3, 4, 5 }));
    EXPECT_EQ(h.diags("ice_restart_error"),
        (std::vector<std::string> { R"({"error":"no offer now"})", R"({"error":"no offer now"})" }));
    EXPECT_EQ(h.diags("ice_restart"), std::vector<std::string> { R"({"attempt":3})" });
    EXPECT_EQ(h.diags("recovered"), std::vector<std::string> { R"({"after_ms":8500,"restarts":3})" });
}

TEST(EngineRecovery, AFailedRestartWithTheClockNearItsOriginIsRetriedByTheSpacingRule)
{
    // The clock cannot go back 4 s: the failed attempt leaves no restart
    // time, so the next tick may try again.
    TimedHarness h(engine::Instant(std::chrono::seconds(0)));
    h.at(500ms, [&] { h.send(answer()); });
    lose_at(h, 500ms);
    // Here the offer is made but set_local_description refuses it, which counts as a failed
    // restart too. The error is set after the call's first offer has passed that step.
    h.at(600ms, [&] { h.peer()->set_local_error = "refused"; });
    h.at(5s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(run_timed(h, CallRole::Caller));
    EXPECT_EQ(h.times("create_offer ice_restart"), (std::vector<long> { 3, 4 }));
}

// The test queues no hang-up: the loop ends by itself 30 s after the loss at 1 s. Only the
// answered caller restarts, at 3, 8, 13, 18, 23 and 28 s, which makes six.
TEST(EngineRecovery, ALossOfThirtySecondsGivesUpForEitherRoleAndSendsTheLastReport)
{
    struct Case {
        char const* what;
        CallRole role;
        bool answered;
        std::size_t restarts;
    } const cases[] = {
        { "answered caller", CallRole::Caller, true, 6 },
        { "unanswered caller", CallRole::Caller, false, 0 },
        { "callee", CallRole::Callee, true, 0 },
    };
    for (auto const& c : cases) {
        TimedHarness h;
        if (c.answered)
            h.at(500ms, [&h, role = c.role] { h.send(role == CallRole::Caller ? answer() : offer()); });
        lose_at(h, 1s);
        auto result = run_timed(h, c.role);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), "connection lost") << c.what;
        EXPECT_EQ(h.clock.elapsed(), 31s) << c.what;
        EXPECT_EQ(h.diags("ice_restart").size(), c.restarts) << c.what;
        EXPECT_EQ(h.diags("gave_up"),
            std::vector<std::string> { "{\"restarts\":" + std::to_string(c.restarts) + "}" })
            << c.what;
        // Without the loss, the unanswered caller's offer would be due again at 8, 16 and 24 s.
        EXPECT_EQ(h.diags("offer_resent").size(), 0u) << c.what << ": no re-send while lost";
        EXPECT_EQ(h.events().back(), "stats") << c.what;
        EXPECT_TRUE(h.peer()->closed()) << c.what;
    }
}

// Each restart takes longer than the 5 s spacing, so the next is due as soon as it returns. At 31
// s a fifth restart and the give-up are both due, and the give-up must be checked first: another
// restart would push the end to 38 s.
TEST(EngineRecovery, SlowRestartsDoNotDelayTheGiveUp)
{
    TimedHarness h;
    h.at(500ms, [&] { h.send(answer()); });
    lose_at(h, 1s);
    h.stack.script = [&h](rtc::FakePeer& p) {
        p.on_operation = [&h](std::string_view op) {
            if (op == "create_offer ice_restart")
                h.clock.advance(7s);
        };
    };
    auto result = run_timed(h, CallRole::Caller);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "connection lost");
    // Restarts at 3, 10, 17, 24 (each taking 7 s); at 31 s the loss is 30 s old.
    EXPECT_EQ(h.times("create_offer ice_restart"), (std::vector<long> { 3, 10, 17, 24 }));
    EXPECT_EQ(h.clock.elapsed(), 31s);
}

}
