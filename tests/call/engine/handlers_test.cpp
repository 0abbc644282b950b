// The peer-connection handlers: local candidates, states to the service, the
// loop and the App, the network path, and a refused connection.

#include "call/engine/handlers.h"
#include "harness.h"

#include <cmath>

namespace {

using namespace engine_test;
using call::CallRole;
using rtc::PeerConnectionState;

// Makes a candidate the stack could render, with index 0 and both optional fields unset.
rtc::LocalCandidate local(rtc::CandidateType type, std::string line)
{
    return { type, rtc::CandidateInit { std::move(line), std::nullopt, 0, std::nullopt } };
}

TEST(EngineHandlers, LocalCandidatesAreSignalledAndCountedOverTheWholeCall)
{
    Harness h;
    auto host = "candidate:1 1 UDP 2015363327 198.18.0.1 40000 typ host";
    auto srflx = "candidate:2 1 UDP 1677721855 203.0.113.1 40000 typ srflx raddr 198.18.0.1 rport 40000";
    h.at(1s, [&] {
        auto p = h.peer();
        p->emit_local_candidate(std::nullopt); // nothing gathered yet
        p->emit_local_candidate(local(rtc::CandidateType::Host, host));
        // The same candidate again is neither merged nor dropped: it is counted and signalled a
        // second time.
        p->emit_local_candidate(local(rtc::CandidateType::Host, host));
        p->emit_local_candidate(local(rtc::CandidateType::Srflx, srflx));
        p->emit_local_candidate(std::nullopt);
        // A later gathering (after a restart) adds to the counts; one the
        // stack cannot render is counted but not sent.
        p->emit_local_candidate(local(rtc::CandidateType::Host, host));
        p->emit_local_candidate(rtc::LocalCandidate { rtc::CandidateType::Relay, std::nullopt });
        p->emit_local_candidate(std::nullopt);
    });
    // Ends the run; without it the harness would go on to its own hangup at 600 seconds.
    h.at(2s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    // Each empty candidate closes a gathering and reports the totals so far. The second gathering
    // adds one host and one relay to the earlier numbers instead of starting at zero.
    EXPECT_EQ(h.diags("ice_local"),
        (std::vector<std::string> { "{}", R"({"host":2,"srflx":1})", R"({"host":3,"relay":1,"srflx":1})" }));
    auto signals = h.signals();
    // Six candidates were emitted, but the relay one had no text to send and the counts above
    // still include it. The first three and the later host make the other signals.
    ASSERT_EQ(signals.size(), 4u);
    EXPECT_EQ(signals[0].kind, "ice");
    // Both optional fields were unset, yet one is sent as an empty string and the other as null.
    EXPECT_EQ(signals[0].data,
        std::string(R"({"candidate":")") + host + R"(","sdpMLineIndex":0,"sdpMid":"","usernameFragment":null})");
    EXPECT_NE(signals[2].data.find("typ srflx"), std::string::npos);
}

TEST(EngineHandlers, StatesReachTheServiceTheLoopAndTheApp)
{
    struct Case {
        char const* what;
        std::vector<PeerConnectionState> states;
        std::vector<std::string> statuses;
        // How many path reports are expected, which equals the number of times Connected occurs in
        // states.
        std::size_t paths;
    };
    Case const cases[] = {
        { "connect", { PeerConnectionState::New, PeerConnectionState::Connecting, PeerConnectionState::Connected },
            { "connected" }, 1 },
        { "reconnect",
            { PeerConnectionState::Connected, PeerConnectionState::Disconnected, PeerConnectionState::Connected },
            { "connected", "lost", "connected" }, 2 },
        { "failed", { PeerConnectionState::Failed }, { "lost" }, 0 },
        { "closed", { PeerConnectionState::Closed }, { "ended closed" }, 0 },
        { "unspecified", { PeerConnectionState::Unspecified }, {}, 0 },
    };
    for (auto const& c : cases) {
        Harness h;
        // The states of a case follow one another at the same instant, so their order alone
        // decides the outcome.
        h.at(1s, [&] {
            for (auto s : c.states)
                h.peer()->emit_pc_state(s);
        });
        // Hanging up adds no status of its own, as the unspecified case with its empty list shows.
        h.at(2s, [&] { h.send(call::command::Hangup {}); });
        ASSERT_TRUE(h.run(CallRole::Callee)) << c.what;
        std::vector<std::string> texts;
        // The diagnostic carries the state as a JSON string, hence the quotes. It is sent for all
        // states, even for those that produce no status.
        for (auto s : c.states)
            texts.push_back("\"" + std::string(rtc::state_text(s)) + "\"");
        EXPECT_EQ(h.diags("pc_state"), texts) << c.what;
        std::vector<std::string> statuses;
        // Statuses are read after the run, in the order they were sent. std::get throws on any
        // kind not handled here, so an unexpected one fails the test.
        for (auto const& s : h.statuses.drain()) {
            if (std::holds_alternative<call::status::Connected>(s))
                statuses.push_back("connected");
            else if (std::holds_alternative<call::status::Lost>(s))
                statuses.push_back("lost");
            else
                statuses.push_back("ended " + std::get<call::status::Ended>(s).reason);
        }
        EXPECT_EQ(statuses, c.statuses) << c.what;
        EXPECT_EQ(h.diags("path").size(), c.paths) << c.what;
    }
}

TEST(EngineHandlers, IceStatesAreReportedByTheirTexts)
{
    Harness h;
    h.at(1s, [&] {
        // ICE states are checked as diagnostics, including one without a usual name.
        h.peer()->emit_ice_state(rtc::IceConnectionState::Checking);
        h.peer()->emit_ice_state(rtc::IceConnectionState::Unspecified);
    });
    h.at(2s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    EXPECT_EQ(h.diags("ice_state"), (std::vector<std::string> { R"("checking")", R"("Unspecified")" }));
}

// Builds stats with two pairs where the second is the nominated one. The first has a round trip of
// 0.5 s, which would show up as 500.0 if the wrong pair were taken. Without the remote candidate,
// the pair refers to an id that has no entry.
rtc::StatsReport report_with(double rtt, bool with_remote = true)
{
    rtc::StatsReport report;
    report.pairs.push_back({ "p0", "l0", "r0", false, 0.5 });
    report.pairs.push_back({ "p1", "l1", "r1", true, rtt });
    report.candidates.push_back({ "l1", true, rtc::CandidateType::Relay, rtc::NetworkType::Udp4, "tcp" });
    if (with_remote)
        report.candidates.push_back({ "r1", false, rtc::CandidateType::Unspecified, rtc::NetworkType::Tcp6, "" });
    // This id begins with "r1", so a lookup that compares just the start would find the wrong
    // entry.
    report.other_ids.push_back("r1x");
    return report;
}

TEST(EngineHandlers, ThePathDescribesTheNominatedPair)
{
    struct Case {
        char const* what;
        rtc::StatsReport report;
        std::string path;
    };
    auto local = std::string(R"({"network":"udp4","relay_protocol":"tcp","type":"relay"})");
    auto remote = std::string(R"({"network":"tcp6","relay_protocol":"","type":"Unknown candidate type"})");
    // Seconds become whole milliseconds with halves rounded up: 0.0425 s is 42.5 and gives 43.0,
    // 0.0125 s is 12.5 and gives 13.0. Rounding halves to even would give 42 and 12. JSON has no
    // NaN, so that case becomes null, while an unmeasured 0.0 stays a number.
    Case const cases[] = {
        { "rtt 42.5 ms", report_with(0.0425), R"({"local":)" + local + R"(,"remote":)" + remote + R"(,"rtt_ms":43.0})" },
        { "rtt 12.5 ms", report_with(0.0125), R"({"local":)" + local + R"(,"remote":)" + remote + R"(,"rtt_ms":13.0})" },
        { "not measured", report_with(0.0), R"({"local":)" + local + R"(,"remote":)" + remote + R"(,"rtt_ms":0.0})" },
        { "not finite", report_with(std::nan("")),
            R"({"local":)" + local + R"(,"remote":)" + remote + R"(,"rtt_ms":null})" },
        { "remote missing", report_with(0.0, false), R"({"local":)" + local + R"(,"remote":null,"rtt_ms":0.0})" },
        { "no nominated pair", rtc::StatsReport {}, R"({"pair":null})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(json::to_json_text(engine::path_json(c.report)), c.path) << c.what;
    // The id is in the report but belongs to no candidate, so the answer is null and not a
    // half-filled object.
    EXPECT_TRUE(engine::candidate_info(report_with(0.0), "r1x").is_null()) << "an entry of another kind";
    EXPECT_TRUE(engine::candidate_info(report_with(0.0), "p1").is_null()) << "a pair is no candidate";
}

TEST(EngineHandlers, ThePathIsAskedOfTheStackOnEveryConnect)
{
    Harness h;
    // Prepares the fake peer with stats of 0.02 s, which the first path shows as 20.0.
    h.stack.script = [](rtc::FakePeer& p) { p.stats = report_with(0.02); };
    h.at(1s, [&] { h.peer()->emit_pc_state(PeerConnectionState::Connected); });
    // From here on asking for stats fails. The second connect must still send a path, with a null
    // pair, and must not repeat the earlier result.
    h.at(2s, [&] { h.peer()->stats_error = "no stats"; });
    h.at(3s, [&] { h.peer()->emit_pc_state(PeerConnectionState::Connected); });
    h.at(4s, [&] { h.send(call::command::Hangup {}); });
    ASSERT_TRUE(h.run(CallRole::Callee));
    auto paths = h.diags("path");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0].find(R"("rtt_ms":20.0)"), std::string::npos) << paths[0];
    EXPECT_EQ(paths[1], R"({"pair":null})");
}

TEST(EngineHandlers, ThePathNeedsThePeerConnectionToStillExist)
{
    std::vector<std::string> seen;
    engine::Diag diag = [&](std::string_view, std::string_view event, json::JsonValue) { seen.emplace_back(event); };
    std::weak_ptr<rtc::PeerConnection> gone;
    {
        // This is the sole owner, so the peer is destroyed at the end of the block and the weak
        // pointer has nothing left to lock.
        auto pc = std::make_shared<rtc::FakePeer>(rtc::Configuration {});
        gone = pc;
    }
    // With the peer gone not even a null pair is reported; the call returns without any
    // diagnostic.
    engine::report_path("c-1", gone, PeerConnectionState::Connected, diag);
    EXPECT_TRUE(seen.empty());
}

TEST(EngineHandlers, ARefusedConnectionEndsTheCallWithItsReason)
{
    Harness h;
    // No hangup is scheduled, so the fault itself has to end the run.
    h.at(2s, [&] { h.peer()->emit_fault("dtls: the peer's certificate does not match its fingerprint"); });
    auto result = h.run(CallRole::Caller);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "dtls: the peer's certificate does not match its fingerprint");
    // The run stops at the moment of the fault. A later time would mean the engine waited for some
    // other deadline first.
    EXPECT_EQ(h.clock.elapsed(), 2s);
    // The engine has closed the peer by itself; the harness does so no earlier than in its
    // destructor.
    EXPECT_TRUE(h.peer()->closed());
    EXPECT_TRUE(h.statuses.drain().empty()) << "the reason reaches the App through the call thread";
}

}
