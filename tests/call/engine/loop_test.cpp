// The engine's main loop: remote descriptions, early candidates, mute, the
// ends of the loop and the fair wait.

#include "call/engine/state.h"
#include "harness.h"

#include <atomic>
#include <thread>

namespace {

using namespace engine_test;
using call::CallRole;

// Candidates that arrive before the offer are held back and handed to the stack once the remote
// description is set, in sending order and ahead of create_answer. The one sent at 2 s finds the
// description in place and is added directly.
TEST(EngineLoop, EarlyCandidatesAreCountedAtOnceAndAddedInOrderBeforeTheAnswer)
{
    Harness h;
    h.send(candidate(host_line));
    h.send(candidate("candidate:2 1 udp 1686052607 203.0.113.9 40001 typ srflx raddr 0.0.0.0 rport 0"));
    h.send(offer());
    h.at(2s, [&] { h.send(candidate(host_line)); });
    h.at(3s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));

    // The whole list is compared, so a missing, extra or reordered stack call fails the test. The
    // five callbacks are registered before the description is set, and close comes last.
    std::vector<std::string> expected { "add_track", "on_local_candidate", "on_ice_state", "on_pc_state",
        "on_remote_track", "on_fault", "set_remote_description offer", "add_ice_candidate", "add_ice_candidate",
        "create_answer", "set_local_description answer", "add_ice_candidate", "close" };
    EXPECT_EQ(h.peer()->operations(), expected);
    auto added = h.peer()->added_candidates();
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].candidate, host_line);
    EXPECT_TRUE(added[1].candidate.starts_with("candidate:2 "));
    EXPECT_EQ(added[0].sdp_mid, std::optional<std::string>(""));
    EXPECT_EQ(added[0].sdp_mline_index, std::optional<std::uint16_t>(0));
    EXPECT_EQ(h.diags("remote_sdp"), std::vector<std::string> { R"("offer")" });
    auto signals = h.signals();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].kind, "answer");
    EXPECT_EQ(signals[0].data, R"({"sdp":"v=0 answer to v=0 remote offer","type":"answer"})");
    EXPECT_NE(h.final_stats().find(R"("remote_candidates":{"host":2,"srflx":1})"), std::string::npos)
        << h.final_stats();
}

TEST(EngineLoop, CandidateValuesOfEveryShapeNeverStopTheCall)
{
    // Counted only with a text "candidate"; queued or added either way;
    // the stack sees only what reads as a candidate.
    Harness h;
    using json::JsonValue;
    // An sdpMLineIndex of 1.5, -1 or 65536 is no whole number of 16 bits, so those objects are
    // counted but not added. An array is read by position: the one with two elements is refused,
    // the one with four accepted. An unknown member such as "extra" does no harm.
    std::vector<JsonValue> values {
        JsonValue(nullptr),
        JsonValue("candidate:1 1 udp 1 1.2.3.4 5 typ host"),
        JsonValue(42),
        JsonValue::object({ { "candidate", 7 } }),
        JsonValue::object({ { "sdpMid", "0" } }),
        JsonValue::object({ { "candidate", host_line }, { "sdpMLineIndex", 1.5 } }),
        JsonValue::object({ { "candidate", host_line }, { "sdpMLineIndex", -1 } }),
        JsonValue::object({ { "candidate", host_line }, { "sdpMLineIndex", 65536 } }),
        JsonValue::array({ JsonValue(host_line), JsonValue(nullptr) }),
        JsonValue::array({ JsonValue(host_line), JsonValue(nullptr), JsonValue(0), JsonValue(nullptr) }),
        JsonValue::object({ { "candidate", "" }, { "sdpMid", nullptr } }),
        JsonValue::object({ { "candidate", host_line }, { "extra", JsonValue::array({}) } }),
    };
    for (auto const& v : values)
        h.send(call::command::RemoteCandidate { v });
    h.send(offer());
    h.at(1s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    auto added = h.peer()->added_candidates();
    ASSERT_EQ(added.size(), 3u) << "the array of four, the end of candidates, the one with an extra member";
    EXPECT_EQ(added[0].candidate, host_line);
    // An empty candidate text is passed on, not dropped, and its null sdpMid becomes std::nullopt.
    // It is also the "?" in the count below, as it has no typ token.
    EXPECT_EQ(added[1].candidate, "");
    EXPECT_EQ(added[1].sdp_mid, std::nullopt);
    EXPECT_EQ(added[2].candidate, host_line);
    // Counted: the five objects whose "candidate" is a text, arrays not.
    EXPECT_NE(h.final_stats().find(R"("remote_candidates":{"?":1,"host":4})"), std::string::npos)
        << h.final_stats();
}

// The refusal stays with the one candidate: the loop still reaches the hang-up queued behind it,
// and run returns success.
TEST(EngineLoop, ARefusedCandidateIsDroppedAndTheCallGoesOn)
{
    Harness h;
    h.stack.script = [](rtc::FakePeer& p) { p.candidate_error = "no such transport"; };
    h.send(offer());
    h.send(candidate(host_line));
    h.send(call::command::Hangup {});
    EXPECT_TRUE(h.run(CallRole::Callee));
}

// The line is split at white space, which includes tabs, runs of blanks and the Unicode spaces
// U+00A0 and U+3000. The token after a lower-case "typ" is the type. With no such token, or
// nothing after it, the type is "?".
TEST(EngineLoop, CandidateTypeIsTheTokenAfterTyp)
{
    struct Case {
        std::string line;
        std::string type;
    } const cases[] = {
        { host_line, "host" },
        { "candidate:3 1\tudp  41885439 198.51.100.7   3478 typ\trelay raddr 203.0.113.9 rport 5000", "relay" },
        { "  candidate:1 1 udp 1 1.2.3.4 5 typ prflx  ", "prflx" },
        { "candidate:1 1 udp 1 1.2.3.4 5\u00a0typ\u3000srflx", "srflx" },
        { "candidate:1 1 udp 1 1.2.3.4 5 typ", "?" },
        { "candidate:1 1 udp 1 1.2.3.4 5 host", "?" },
        { "candidate:1 1 udp 1 1.2.3.4 5 TYP host", "?" },
        { "", "?" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(engine::candidate_type(c.line), c.type) << c.line;
}

// "pranswer", "Offer" and the empty kind are skipped before anything is reported or applied, and
// the loop goes on to the hang-up.
TEST(EngineLoop, OnlyTheExactKindsOfferAndAnswerAreApplied)
{
    Harness h;
    h.send(call::command::RemoteSdp { "pranswer", "v=0 x" });
    h.send(call::command::RemoteSdp { "Offer", "v=0 x" });
    h.send(call::command::RemoteSdp { "", "v=0 x" });
    h.send(call::command::Hangup {});
    ASSERT_TRUE(h.run(CallRole::Callee));
    EXPECT_TRUE(h.diags("remote_sdp").empty());
    for (auto const& op : h.peer()->operations())
        EXPECT_FALSE(op.starts_with("set_remote")) << op;
}

TEST(EngineLoop, ADescriptionTheStackRefusesEndsTheCallAtOnceWithoutAReport)
{
    struct Case {
        char const* what;
        std::function<void(rtc::FakePeer&)> script;
        std::string sdp;
        std::string error;
        // The diagnostic is sent after the text has been parsed but before the stack gives its
        // verdict: 0 for "garbage", 1 for the three later failures.
        std::size_t remote_sdp_diags;
    };
    // Each case fails one step later than the one before: parsing, set_remote_description,
    // create_answer, set_local_description. The second gets the prefix "remote offer: "; the last
    // two pass the stack's text on unchanged.
    Case const cases[] = {
        { "unreadable", {}, "garbage", "unreadable SDP", 0 },
        { "refused", [](rtc::FakePeer& p) { p.set_remote_error = "bad m-line"; }, "v=0", "remote offer: bad m-line", 1 },
        { "no answer", [](rtc::FakePeer& p) { p.answer_error = "cannot answer"; }, "v=0", "cannot answer", 1 },
        { "answer refused", [](rtc::FakePeer& p) { p.set_local_error = "no"; }, "v=0", "no", 1 },
    };
    for (auto const& c : cases) {
        Harness h;
        h.stack.script = c.script;
        h.send(offer(c.sdp));
        // The hang-up waits behind the offer. Were the failure not fatal, the loop would reach it
        // and run would succeed.
        h.send(call::command::Hangup {});
        auto result = h.run(CallRole::Callee);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.error) << c.what;
        EXPECT_EQ(h.diags("remote_sdp").size(), c.remote_sdp_diags) << c.what;
        EXPECT_TRUE(h.diags("stats").empty()) << c.what;
        EXPECT_TRUE(h.signals().empty()) << c.what;
        // The microphone closes first, then the peer connection, as on
        // every other end.
        EXPECT_TRUE(h.peer()->operations().back() == "close") << c.what;
    }
}

TEST(EngineLoop, AnAnswerWithoutAnOutstandingOfferIsDroppedNotFatal)
{
    // The caller's re-sends can each be answered; the second answer finds
    // the offer already answered.
    Harness caller;
    // The caller makes its own offer at the start. The answer at 1 s settles it, and the one at 2
    // s leaves no second remote_sdp diagnostic.
    caller.at(1s, [&] { caller.send(answer()); });
    caller.at(2s, [&] { caller.send(answer()); });
    caller.at(3s, [&] { caller.send(call::command::Hangup {}); });
    auto result = caller.run(CallRole::Caller);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(caller.diags("remote_sdp"), std::vector<std::string> { R"("answer")" });
    EXPECT_EQ(caller.diags("stats").size(), 1u);

    // A callee has made no offer here, so even its first answer is dropped.
    Harness callee;
    callee.send(answer());
    callee.send(call::command::Hangup {});
    EXPECT_TRUE(callee.run(CallRole::Callee));
    EXPECT_TRUE(callee.diags("remote_sdp").empty());
}

// The fake builds the answer's text from the offer's, so the two signals show that the second
// answer belongs to the second offer and is not a repeat of the first.
TEST(EngineLoop, TheCalleeAnswersEveryOfferItApplies)
{
    Harness h;
    h.send(offer("v=0 first"));
    h.at(5s, [&] { h.send(offer("v=0 again")); });
    h.at(6s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    auto signals = h.signals();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0].data, R"({"sdp":"v=0 answer to v=0 first","type":"answer"})");
    EXPECT_EQ(signals[1].data, R"({"sdp":"v=0 answer to v=0 again","type":"answer"})");
}

TEST(EngineLoop, MuteStartsAsToldAndFollowsTheLastSetMuted)
{
    using call::MicStart;
    // SetMuted sets a value and does not toggle: { true, true } ends muted, where a toggle would
    // end live. With no commands, the start value stands.
    struct Case {
        MicStart mic;
        std::vector<bool> commands;
        bool muted;
    } const cases[] = {
        { MicStart::Live, { true, true }, true },
        { MicStart::Live, { true, false }, false },
        { MicStart::Live, {}, false },
        // Mute pressed while it rang: muted with no command at all.
        { MicStart::Muted, {}, true },
        { MicStart::Muted, { false }, false },
    };
    for (auto const& c : cases) {
        Harness h;
        h.mic = c.mic;
        for (bool m : c.commands)
            h.send(call::command::SetMuted { m });
        h.send(call::command::Hangup {});
        ASSERT_TRUE(h.run(CallRole::Callee));
        EXPECT_NE(h.final_stats().find(c.muted ? R"("muted":true)" : R"("muted":false)"), std::string::npos);
    }
}

TEST(EngineLoop, AWaitThatEndsAtTheTickWhileACommandIsBeingSentLeavesNothingBehind)
{
    // The manual clock ends every wait at its deadline at once, so the loop
    // keeps returning for the tick while another thread is in the middle of
    // a send that has already taken the loop's readiness callback. That
    // callback may run after the wait has returned; what it wakes must still
    // exist (a sanitizer build sees the difference). Each run ends with the
    // harness's own hang-up after 600 such waits.
    for (int run = 0; run < 20; ++run) {
        Harness h;
        std::atomic<bool> ended { false };
        std::thread sender([&] {
            // Bounded, so that a sender faster than the loop cannot keep it
            // from ever waiting.
            for (unsigned i = 0; i < 20000 && !ended; ++i) {
                h.commands.send(call::command::SetMuted { i % 2 == 0 });
                if (i % 16 == 0)
                    std::this_thread::yield();
            }
        });
        auto result = h.run(CallRole::Callee);
        ended = true;
        // The sender uses h and ended by reference, so it must be joined before they go out of
        // scope. Destroying a std::thread that is still joinable would end the program.
        sender.join();
        EXPECT_TRUE(result);
        EXPECT_NE(h.final_stats().find(R"("final":true)"), std::string::npos);
    }
}

TEST(EngineLoop, ASetMutedBehindASlowDescriptionWaitsForIt)
{
    Harness h;
    // Starts true, so that the test also fails if the callback never runs.
    bool muted_during_apply = true;
    h.stack.script = [&](rtc::FakePeer& p) {
        p.on_operation = [&](std::string_view op) {
            if (op == "set_remote_description offer") {
                // The clock moves on 3 s in the middle of the stack call, and no report appears
                // meanwhile. The mute queued behind the offer is handled after that call, yet
                // ahead of the hang-up, so the last report shows it.
                h.clock.advance(3s);
                muted_during_apply = h.final_stats().empty() ? false : true;
            }
        };
    };
    h.send(offer());
    h.send(call::command::SetMuted { true });
    h.send(call::command::Hangup {});
    ASSERT_TRUE(h.run(CallRole::Callee));
    EXPECT_FALSE(muted_during_apply);
    EXPECT_NE(h.final_stats().find(R"("muted":true)"), std::string::npos);
}

TEST(EngineLoop, AClosedStateNeitherEndsTheLoopNorStartsTheLossClock)
{
    Harness h;
    h.at(1s, [&] { h.peer()->emit_pc_state(rtc::PeerConnectionState::Closed); });
    // This is 44 s after the Closed state. A loss that began at 1 s would have given up at 31 s,
    // so the exact 45 s shows that the hang-up ended the loop.
    h.at(45s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    EXPECT_TRUE(h.diags("gave_up").empty());
    EXPECT_EQ(h.clock.elapsed(), 45s);
}

TEST(EngineLoop, TheRandomStartDecidesWhichReadySourceGoesFirst)
{
    // A SocketBack command and a disconnected state are both ready when the
    // loop first waits; "socket_back" tells which was handled first.
    struct Case {
        unsigned start;
        char const* socket_back;
    } const cases[] = { { 0, R"({"answered":false,"lost":false})" }, { 1, R"({"answered":false,"lost":true})" } };
    for (auto const& c : cases) {
        Harness h;
        h.random = [&c](unsigned) { return c.start; };
        h.stack.script = [](rtc::FakePeer& p) {
            p.on_operation = [&p](std::string_view op) {
                // on_fault is the last callback to be registered, so the state handler is already
                // in place and the event is waiting before the loop first waits.
                if (op == "on_fault")
                    p.emit_pc_state(rtc::PeerConnectionState::Disconnected);
            };
        };
        h.send(call::command::SocketBack {});
        h.at(1s, [&] { h.send(call::command::Hangup {}); });
        ASSERT_TRUE(h.run(CallRole::Callee));
        ASSERT_EQ(h.diags("socket_back").size(), 1u);
        // With start 0 the command goes first and still sees no loss; with start 1 the state is
        // handled first and the loss is known.
        EXPECT_EQ(h.diags("socket_back")[0], c.socket_back) << "start " << c.start;
    }
}

// A fair source gives about 1000 hits each, with a standard deviation near 26, so a count of 800
// is far outside chance. The result is used as an array index and must stay below 3.
TEST(EngineLoop, TheFastRandomSourceSpreadsOverAllThreeSources)
{
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i)
        ++counts[engine::fast_random_index(3)];
    for (int n : counts)
        EXPECT_GT(n, 800);
}

}
