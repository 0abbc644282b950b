// Engine set-up and teardown.

#include "harness.h"

namespace {

using namespace engine_test;
using call::CallRole;

// Runs a whole call in the Caller role and checks three records of it: the operations the fake
// peer saw, the signals sent out and the diagnostics logged. Each record is compared in order, so
// moving a step in the engine's set-up or teardown fails here even when the end state is the same.
TEST(EngineSetUp, TheCallerBuildsInOrderSendsOneOfferAndEndsInOrderOnHangup)
{
    Harness h;
    h.at(3s, [&] { h.send(call::command::Hangup {}); });
    auto result = h.run(CallRole::Caller);
    ASSERT_TRUE(result) << result.error();

    auto peer = h.peer();
    ASSERT_TRUE(peer);
    // The handlers go in before create_offer and set_local_description, because a local
    // description starts ICE gathering and a candidate found before its handler was set would be
    // lost. close comes last, and nothing may touch the peer after it.
    std::vector<std::string> expected { "add_track", "on_local_candidate", "on_ice_state", "on_pc_state",
        "on_remote_track", "on_fault", "create_offer", "set_local_description offer", "close" };
    EXPECT_EQ(peer->operations(), expected);
    EXPECT_EQ(peer->track_options.mime_type, "audio/opus");
    EXPECT_EQ(peer->track_options.clock_rate, 48000u);
    EXPECT_EQ(peer->track_options.channels, 1);
    EXPECT_EQ(peer->track_options.track_id, "audio");
    EXPECT_EQ(peer->track_options.stream_id, "moravine");

    auto signals = h.signals();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].kind, "offer");
    EXPECT_EQ(signals[0].data, R"({"sdp":"v=0 offer 1","type":"offer"})");

    // Audio opens before the rest of the set-up, and the closing report is the last thing logged.
    // With a Hangup at 3 s the run is shorter than the ten-second report interval, so the single
    // stats entry has to be the final one.
    auto events = h.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "audio_open");
    EXPECT_EQ(events.back(), "stats");
    EXPECT_EQ(h.diags("stats").size(), 1u);
    EXPECT_NE(h.final_stats().find(R"("final":true)"), std::string::npos) << h.final_stats();
    EXPECT_NE(h.diags("audio_open")[0].find(R"("input":)"), std::string::npos);
}

TEST(EngineSetUp, TheCalleeSendsNothingBeforeAnOfferArrives)
{
    Harness h;
    // Twenty idle seconds show that no timer makes a waiting callee send an offer or end the run
    // with an error.
    h.at(20s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    EXPECT_TRUE(h.signals().empty());
    EXPECT_EQ(h.peer()->offers_made(), 0u);
}

// The engine completes its set-up, offer included, before it takes its first command, so even a
// Hangup that was already waiting cannot suppress the offer.
TEST(EngineSetUp, AHangupQueuedBeforeTheRunIsHandledAfterTheOffer)
{
    Harness h;
    h.send(call::command::Hangup {});
    h.send(offer()); // behind the Hangup: never handled
    ASSERT_TRUE(h.run(CallRole::Caller));
    EXPECT_EQ(h.signal_kinds(), std::vector<std::string> { "offer" });
    // A handled offer would leave a remote_sdp entry; none shows that commands are taken in queue
    // order and that those behind a Hangup are dropped.
    EXPECT_EQ(h.diags("remote_sdp").size(), 0u);
    EXPECT_TRUE(h.peer()->closed());
    EXPECT_EQ(h.diags("stats").size(), 1u);
}

TEST(EngineSetUp, ClosingTheCommandQueueEndsTheRunLikeAHangup)
{
    Harness h;
    // No Hangup is ever sent here: losing the sending end must itself give a successful result, a
    // closed peer and one stats report.
    h.at(2s, [&] { h.commands.reset(); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    EXPECT_TRUE(h.peer()->closed());
    EXPECT_EQ(h.diags("stats").size(), 1u);
}

TEST(EngineSetUp, AFailedCloseChangesNothingInTheResult)
{
    Harness h;
    // The script receives the fake peer before the engine's first call on it, which is why it can
    // also arrange failures of early steps such as add_track.
    h.stack.script = [](rtc::FakePeer& peer) { peer.close_error = "close broke"; };
    h.send(call::command::Hangup {});
    EXPECT_TRUE(h.run(CallRole::Callee));
}

TEST(EngineSetUp, EveryEndClosesTheMicrophoneFirstAndLetsTheEncoderFinishBeforeThePeerConnection)
{
    // Frames captured just before the end are encoded and written while the
    // track still takes them: no "send_error" follows the last "stats".
    enum class End { Hangup, Failure };
    // Both ways out must share one teardown order: a requested end, and a failure caused by an
    // offer whose remote description is refused.
    for (auto end : { End::Hangup, End::Failure }) {
        Harness h;
        // Starts as true so that a run in which close is never called fails the check below.
        bool microphone_open_at_close = true;
        h.stack.script = [&](rtc::FakePeer& p) {
            if (end == End::Failure)
                p.set_remote_error = "refused";
            // The hook samples the capture stream at the moment of close; looking after the run
            // could not tell which of the two was closed first.
            p.on_operation = [&](std::string_view op) {
                if (op == "close")
                    microphone_open_at_close = h.audio.fake.stream(audio::Direction::Capture).has_value();
            };
        };
        h.at(1s, [&] {
            // 960 * 5 = 4800 samples, which at 48 kHz mono is 100 ms, or five 20 ms frames. The
            // ending command is queued right behind them, so the frames are still on their way to
            // the track when the teardown begins.
            std::vector<std::int16_t> loud(960 * 5, 9000);
            ASSERT_TRUE(h.audio.fake.capture(std::span<std::int16_t const>(loud)));
            h.send(end == End::Hangup ? call::CallCommand(call::command::Hangup {}) : offer());
        });
        auto result = h.run(CallRole::Callee);
        EXPECT_EQ(bool(result), end == End::Hangup);
        EXPECT_FALSE(microphone_open_at_close);
        // 4800 / 960 = 5 packets: not one captured frame is lost, even though the run was told to
        // end at once.
        EXPECT_EQ(h.peer()->local_track()->written().size(), 5u);
        EXPECT_TRUE(h.diags("send_error").empty());
        EXPECT_TRUE(h.peer()->closed());
    }
}

TEST(EngineSetUp, TheAudioDevicesGetOneMoreAttempt)
{
    {
        Harness h;
        // One failure uses up the first attempt, logged with fallback false; the second attempt
        // succeeds and the call goes on as usual.
        h.audio.failures = 1;
        h.send(call::command::Hangup {});
        ASSERT_TRUE(h.run(CallRole::Callee));
        EXPECT_EQ(h.diags("audio_error"), std::vector<std::string> { R"({"error":"no microphone","fallback":false})" });
        auto events = h.events();
        EXPECT_EQ(events[0], "audio_error");
        EXPECT_EQ(events[1], "audio_open");
    }
    {
        Harness h;
        // Two failures use up both attempts. The second is logged with fallback true, and its
        // text, prefixed with "audio: ", becomes the run's error.
        h.audio.failures = 2;
        h.send(call::command::Hangup {});
        auto result = h.run(CallRole::Caller);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "audio: no microphone");
        EXPECT_EQ(h.diags("audio_error"),
            (std::vector<std::string> { R"({"error":"no microphone","fallback":false})",
                R"({"error":"no microphone","fallback":true})" }));
        EXPECT_FALSE(h.peer()) << "no WebRTC object is made";
        EXPECT_TRUE(h.diags("stats").empty());
        EXPECT_TRUE(h.signals().empty());
    }
}

TEST(EngineSetUp, AStepThatFailsEndsTheRunWithTheStacksTextAndNoReport)
{
    // Each case breaks one set-up step, and error is the exact text that must come back, with no
    // prefix like the one audio errors get. The role is Caller because a callee makes no offer
    // during set-up.
    struct Case {
        char const* what;
        std::function<void(Harness&)> arrange;
        std::string error;
    };
    Case const cases[] = {
        { "codecs", [](Harness& h) { h.stack.prepare_error = "no opus"; }, "no opus" },
        { "peer connection", [](Harness& h) { h.stack.create_error = "no pc"; }, "no pc" },
        { "track", [](Harness& h) { h.stack.script = [](rtc::FakePeer& p) { p.add_track_error = "no track"; }; },
            "no track" },
        { "offer", [](Harness& h) { h.stack.script = [](rtc::FakePeer& p) { p.offer_error = "no offer"; }; },
            "no offer" },
        { "local description",
            [](Harness& h) { h.stack.script = [](rtc::FakePeer& p) { p.set_local_error = "refused"; }; }, "refused" },
        { "encoder thread", [](Harness& h) { h.fail_thread = "moravine-opus"; }, "no more threads" },
    };
    for (auto const& c : cases) {
        Harness h;
        c.arrange(h);
        // Keeps the test from hanging: if the broken step were to succeed, the queued Hangup would
        // still end the run.
        h.send(call::command::Hangup {});
        auto result = h.run(CallRole::Caller);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.error) << c.what;
        EXPECT_TRUE(h.diags("stats").empty()) << c.what;
        // In the "local description" case an offer has already been created, so this also shows
        // that it is signalled only once the local description is set.
        EXPECT_TRUE(h.signals().empty()) << c.what;
        // A failed set-up still closes what it made.
        if (auto peer = h.peer())
            EXPECT_EQ(peer->operations().back(), "close") << c.what;
    }
}

TEST(EngineSetUp, IceServersReachTheConfigurationUnchangedAndInOrder)
{
    Harness h;
    h.send(call::command::Hangup {});
    // The second server has two URLs, and its name and password hold characters that would need
    // escaping inside a URI. They must arrive raw, in their own fields.
    std::vector<records::IceServer> servers {
        { { "stun:stun.example:3478" }, "", "" },
        { { "turn:turn.example:3478?transport=udp", "turns:turn.example:5349" }, "u:ser", "p@ss/word?" },
    };
    ASSERT_TRUE(h.run(CallRole::Caller, servers));
    auto const& config = h.peer()->configuration();
    ASSERT_EQ(config.ice_servers.size(), 2u);
    EXPECT_EQ(config.ice_servers[0].urls, servers[0].urls);
    EXPECT_EQ(config.ice_servers[0].username, "");
    EXPECT_EQ(config.ice_servers[0].credential, "");
    EXPECT_EQ(config.ice_servers[1].urls, servers[1].urls);
    EXPECT_EQ(config.ice_servers[1].username, "u:ser");
    EXPECT_EQ(config.ice_servers[1].credential, "p@ss/word?");

    // With no servers given the list stays empty; the engine adds no default of its own.
    Harness empty;
    empty.send(call::command::Hangup {});
    ASSERT_TRUE(empty.run(CallRole::Caller));
    EXPECT_TRUE(empty.peer()->configuration().ice_servers.empty());
}

}
