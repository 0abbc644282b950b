// The text work of the webrtcbin adapter: ICE server URIs, the candidate
// grammar, SDP readings and rewrites, the log filter and the liveness check.

#include "call/rtc/candidate_grammar.h"
#include "call/rtc/dtls_fingerprint.h"
#include "call/rtc/gst_support.h"
#include "call/rtc/ice_uri.h"
#include "call/rtc/liveness.h"
#include "call/rtc/webrtcbin_stats.h"
#include "call/rtc/sample_clock.h"
#include "call/rtc/sdp_text.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(IceUri, ServersBecomeWebrtcbinUrisWithEncodedCredentials)
{
    std::vector<rtc::IceServerConfig> servers {
        { { "stun:stun.example:19302", "stun:second.example" }, "", "" },
        { { "turn:turn.example?transport=tcp", "turns:[2001:db8::1]:443", "turn:10.0.0.1:3478?transport=udp" },
            "us:er@evil.example/x", "p?a@s:s/" },
        { { "http://nope", "turn:", "stun:host:99999", "turn:host?transport=sctp", "turn:a@b" }, "u", "secret" },
    };
    auto mapped = rtc::gst_ice_servers(servers);
    EXPECT_EQ(mapped.stun_server, std::optional<std::string>("stun://stun.example:19302"));
    std::vector<std::string> expected_turn {
        "turn://us%3Aer%40evil.example%2Fx:p%3Fa%40s%3As%2F@turn.example:3478?transport=tcp",
        "turns://us%3Aer%40evil.example%2Fx:p%3Fa%40s%3As%2F@[2001:db8::1]:443",
        "turn://us%3Aer%40evil.example%2Fx:p%3Fa%40s%3As%2F@10.0.0.1:3478?transport=udp",
    };
    EXPECT_EQ(mapped.turn_servers, expected_turn);
    EXPECT_EQ(mapped.relays,
        (std::vector<rtc::RelayServer> {
            { "turn.example", 3478, "tcp" }, { "[2001:db8::1]", 443, "tls" }, { "10.0.0.1", 3478, "udp" } }));
    ASSERT_EQ(mapped.skipped.size(), 6u);
    for (auto const& line : mapped.skipped)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(IceUri, UrlsAreReadStrictly)
{
    struct Case {
        char const* url;
        bool ok;
        char const* host;
        unsigned port;
    } const cases[] = {
        { "stun:a.example", true, "a.example", 3478 },
        { "turns:a.example", true, "a.example", 5349 },
        { "stun://a.example:1", true, "a.example", 1 },
        { "stun:[::1]", true, "[::1]", 3478 },
        { "stun:[::1", false, "", 0 },
        { "stun:a.example:0", false, "", 0 },
        { "stun:a.example:", false, "", 0 },
        { "stun:a.example?transport=udp", false, "", 0 },
        { "STUN:a.example", false, "", 0 },
        { "stun:a b", false, "", 0 },
        { "stun:user@host", false, "", 0 },
    };
    for (auto const& c : cases) {
        auto parsed = rtc::parse_ice_url(c.url);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(parsed->host, c.host) << c.url;
            EXPECT_EQ(parsed->port, c.port) << c.url;
        }
    }
}

TEST(CandidateGrammar, RfcFormsPassAndEachBrokenFieldIsNamed)
{
    struct Case {
        char const* line;
        char const* error; // empty: accepted
    } const cases[] = {
        { "candidate:1 1 UDP 2015363327 198.18.0.1 40000 typ host", "" },
        { "candidate:842163049 1 udp 1677729535 203.0.113.7 61665 typ srflx raddr 10.0.0.2 rport 61665 generation 0 "
          "ufrag Eq5x network-cost 999",
            "" },
        { "candidate:3 1 tcp 1518280447 10.0.0.2 9 typ host tcptype active", "" },
        { "candidate:4 1 udp 2122260223 7f1c2a3e-1b2c-4d5e-8f90-123456789abc.local 51000 typ host", "" },
        { "candidate:a+b/c 256 UDP 0 ::1 0 typ relay raddr ::1 rport 1", "" },
        { "1 1 UDP 1 1.2.3.4 5 typ host", "no \"candidate:\" prefix" },
        { "candidate:1 1 UDP 1 1.2.3.4 5 typ", "too few fields" },
        { "candidate:1-2 1 UDP 1 1.2.3.4 5 typ host", "bad foundation" },
        { "candidate:1 0 UDP 1 1.2.3.4 5 typ host", "bad component id" },
        { "candidate:1 257 UDP 1 1.2.3.4 5 typ host", "bad component id" },
        { "candidate:1 1 U:DP 1 1.2.3.4 5 typ host", "bad transport" },
        { "candidate:1 1 UDP 4294967296 1.2.3.4 5 typ host", "bad priority" },
        { "candidate:1 1 UDP -1 1.2.3.4 5 typ host", "bad priority" },
        { "candidate:1 1 UDP 1 1.2.3.4/8 5 typ host", "bad connection address" },
        { "candidate:1 1 UDP 1 1.2.3.4 65536 typ host", "bad port" },
        { "candidate:1 1 UDP 1 1.2.3.4 5 type host", "no candidate type" },
        { "candidate:1 1 UDP 1 1.2.3.4 5 typ ho\"st", "bad candidate type" },
        { "candidate:1 1 UDP 1 1.2.3.4 5 typ srflx raddr", "bad related address" },
        { "candidate:1 1 UDP 1 1.2.3.4 5 typ srflx raddr 1.2.3.4 rport x", "bad related port" },
        { "candidate:1 1 UDP 1 1.2.3.4 5 typ host generation", "extension without a value" },
    };
    for (auto const& c : cases) {
        auto parsed = rtc::parse_candidate_line(c.line);
        if (std::string(c.error).empty())
            EXPECT_TRUE(parsed) << c.line << ": " << parsed.error();
        else
            EXPECT_EQ(parsed ? std::string("accepted") : parsed.error(), c.error) << c.line;
    }
    auto host = rtc::parse_candidate_line("candidate:1 1 UDP 2015363327 198.18.0.1 40000 typ host");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->type, "host");
    EXPECT_EQ(host->port, 40000);
}

std::string const two_section_sdp = "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
                                    "a=group:BUNDLE audio0 video1\r\n"
                                    "a=fingerprint:sha-256 AA:BB\r\n"
                                    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\na=setup:actpass\r\n"
                                    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:video1\r\na=setup:actpass\r\n"
                                    "a=bundle-only\r\na=fingerprint:sha-1 cc:dd\r\n";

TEST(SdpText, MidsFingerprintsAndRolesAreRead)
{
    EXPECT_EQ(rtc::mline_of_mid(two_section_sdp, "video1"), std::optional<std::size_t>(1));
    EXPECT_EQ(rtc::mline_of_mid(two_section_sdp, "0"), std::nullopt);
    EXPECT_EQ(rtc::mid_of_mline(two_section_sdp, 0), std::optional<std::string>("audio0"));
    EXPECT_EQ(rtc::mid_of_mline(two_section_sdp, 2), std::nullopt);
    auto session = rtc::fingerprint_of(two_section_sdp, 0);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->algorithm, "sha-256");
    auto own = rtc::fingerprint_of(two_section_sdp, 1);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->algorithm, "sha-1");
    EXPECT_EQ(own->value, "CC:DD");
    EXPECT_EQ(rtc::setup_role(two_section_sdp), std::optional<std::string>("actpass"));
    auto pinned = rtc::with_setup_role(two_section_sdp, "active");
    EXPECT_EQ(pinned.find("a=setup:actpass"), std::string::npos);
    EXPECT_EQ(rtc::setup_role(pinned), std::optional<std::string>("active"));
    EXPECT_EQ(rtc::media_count("v=0\nm=audio 9 X 0\n"), 1u) << "LF line ends";
}

TEST(SdpText, OnlyTheFirstAudioSectionIsKept)
{
    auto rejected = rtc::reject_extra_media(two_section_sdp);
    auto sections = rtc::split_sdp(rejected);
    ASSERT_EQ(sections.media.size(), 2u);
    EXPECT_EQ(sections.media[0][0], "m=audio 9 UDP/TLS/RTP/SAVPF 111");
    EXPECT_EQ(sections.media[1][0], "m=video 0 UDP/TLS/RTP/SAVPF 96");
    EXPECT_NE(rejected.find("a=group:BUNDLE audio0\r\n"), std::string::npos);
    EXPECT_EQ(rejected.find("a=bundle-only"), std::string::npos);
    std::string only_audio = "v=0\r\nm=audio 9 X 111\r\na=mid:0\r\n";
    EXPECT_EQ(rtc::reject_extra_media(only_audio), only_audio);
    auto second_audio = rtc::split_sdp(rtc::reject_extra_media("v=0\r\nm=audio 9 X 111\r\nm=audio 9 X 111\r\n"));
    EXPECT_EQ(second_audio.media[1][0], "m=audio 0 X 111");
}

TEST(RelayProtocol, EachRelayedCandidateTakesTheProtocolOfItsOwnTurnUrl)
{
    std::vector<rtc::RelayServer> mixed { { "turn.example", 3478, "udp" }, { "turn.example", 443, "tcp" },
        { "198.51.100.7", 3478, "tls" }, { "[2001:db8::1]", 3478, "udp" } };
    std::vector<rtc::RelayServer> all_udp { { "a.example", 3478, "udp" }, { "b.example", 3478, "udp" } };
    std::vector<rtc::RelayServer> none;
    struct Case {
        char const* what;
        rtc::gst::RelayEvidence evidence;
        std::vector<rtc::RelayServer> const& relays;
        char const* protocol;
    } const cases[] = {
        { "the stack's own", { "tcp", "", "203.0.113.1" }, mixed, "tcp" },
        { "its URL", { "", "turn:TURN.example:443", "203.0.113.1" }, mixed, "tcp" },
        { "its URL, the other port", { "", "turn:turn.example:3478?transport=udp", "" }, mixed, "udp" },
        { "the server at its address", { "", "", "198.51.100.7" }, mixed, "tls" },
        { "an IPv6 server at its address", { "", "", "2001:db8::1" }, mixed, "udp" },
        { "nothing to tell the servers apart", { "", "", "203.0.113.1" }, mixed, "" },
        { "an unknown URL", { "", "turn:elsewhere.example:3478", "203.0.113.1" }, mixed, "" },
        { "every server the same", { "", "", "203.0.113.1" }, all_udp, "udp" },
        { "no TURN server", { "", "", "203.0.113.1" }, none, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(rtc::gst::relay_protocol_of(c.evidence, c.relays), c.protocol) << c.what;
}

TEST(SdpText, RestartCredentialsAndCandidatesReplaceTheOldOnes)
{
    std::string offer = "v=0\r\ns=-\r\na=ice-ufrag:sess\r\na=ice-pwd:sesspwd\r\n"
                        "m=audio 9 X 111\r\na=mid:audio0\r\na=ice-ufrag:old\r\na=ice-pwd:oldpwd\r\n"
                        "a=candidate:1 1 UDP 1 198.18.0.1 5000 typ host\r\na=end-of-candidates\r\n"
                        "m=video 0 X 96\r\na=ice-ufrag:old\r\na=ice-pwd:oldpwd\r\n";
    EXPECT_EQ(rtc::ice_credentials_of(offer, 0), (rtc::IceCredentials { "old", "oldpwd" }));
    EXPECT_EQ(rtc::ice_credentials_of("v=0\r\na=ice-ufrag:s\r\na=ice-pwd:p\r\nm=audio 9 X 111\r\n", 0),
        (rtc::IceCredentials { "s", "p" }))
        << "the session's apply to a section without its own";
    EXPECT_EQ(rtc::ice_credentials_of("v=0\r\nm=audio 9 X 111\r\na=ice-ufrag:u\r\n", 0), std::nullopt);

    auto restarted = rtc::with_ice_credentials(
        offer, { "new", "newpwd" }, { "a=candidate:2 1 UDP 2 198.18.0.1 6000 typ host" });
    EXPECT_EQ(restarted.find("old"), std::string::npos) << restarted;
    EXPECT_EQ(restarted.find("sesspwd"), std::string::npos) << restarted;
    EXPECT_EQ(restarted.find("a=end-of-candidates"), std::string::npos) << restarted;
    auto sections = rtc::split_sdp(restarted);
    ASSERT_EQ(sections.media.size(), 2u);
    EXPECT_EQ(sections.media[0].back(), "a=candidate:2 1 UDP 2 198.18.0.1 6000 typ host");
    EXPECT_EQ(rtc::ice_credentials_of(restarted, 1), (rtc::IceCredentials { "new", "newpwd" }));
}

TEST(SdpText, OnlyTheAudioSectionNamesTheStream)
{
    struct Case {
        char const* name;
        std::string sdp;
    } const cases[] = {
        { "none yet", "v=0\r\nm=audio 9 X 111\r\na=mid:audio0\r\na=sendrecv\r\n" },
        { "the stack's own", "v=0\r\na=msid-semantic: WMS webrtcbin0\r\nm=audio 9 X 111\r\na=mid:audio0\r\n"
                             "a=ssrc:42 msid:user1234 webrtctransceiver0\r\na=ssrc:42 cname:c\r\n"
                             "a=msid:user1234 webrtctransceiver0\r\n" },
        { "in a rejected section too", "v=0\r\nm=audio 9 X 111\r\na=mid:0\r\nm=video 0 X 96\r\na=msid:x y\r\n" },
    };
    for (auto const& c : cases) {
        auto named = rtc::with_stream_id(c.sdp, "moravine", "audio");
        auto sections = rtc::split_sdp(named);
        std::size_t msids = 0;
        for (auto const& media : sections.media)
            msids += std::count_if(media.begin(), media.end(), [](auto const& l) { return l.starts_with("a=msid:"); });
        EXPECT_EQ(msids, 1u) << c.name << "\n" << named;
        EXPECT_EQ(sections.media[0][2], "a=msid:moravine audio") << c.name << ": after the mid\n" << named;
        EXPECT_EQ(named.find(" msid:user"), std::string::npos) << c.name;
        EXPECT_NE(named.find("a=msid-semantic: WMS moravine\r\n"), std::string::npos) << c.name;
        EXPECT_EQ(named.find("webrtcbin0"), std::string::npos) << c.name;
    }
    EXPECT_NE(rtc::with_stream_id(cases[1].sdp, "moravine", "audio").find("a=ssrc:42 cname:c"), std::string::npos);
    std::string no_audio = "v=0\r\nm=video 9 X 96\r\n";
    EXPECT_EQ(rtc::with_stream_id(no_audio, "moravine", "audio"), no_audio);
}

TEST(DtlsFingerprint, MissingOrUnreadablePartsAreMismatches)
{
    rtc::Fingerprint sha { "sha-256", "AA" };
    EXPECT_EQ(rtc::fingerprint_mismatch("pem", std::nullopt), "the peer's description has no fingerprint");
    EXPECT_EQ(rtc::fingerprint_mismatch("", sha), "the peer showed no certificate");
    EXPECT_EQ(rtc::fingerprint_mismatch("not a certificate", sha), "peer certificate: unreadable certificate");
    EXPECT_EQ(rtc::fingerprint_mismatch("x", rtc::Fingerprint { "md-13", "AA" }),
        "peer certificate: unknown fingerprint algorithm md-13");
}

TEST(GstLogFilter, CredentialsAndDescriptionsNeverReachTheLog)
{
    struct Case {
        char const* line;
        char const* kept;
    } const cases[] = {
        { "adding turn server turn://alice:s3cret@turn.example:3478?transport=tcp",
            "adding turn server turn://***@turn.example:3478?transport=tcp" },
        { "uri turns://a%40b:p%3Aw@host:5349 and stun://stun.example:3478",
            "uri turns://***@host:5349 and stun://stun.example:3478" },
        { "set remote description v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\na=ice-pwd:xyz", "set remote description " },
        { "plain text", "plain text" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(rtc::gst::redact_log_line(c.line), c.kept);
}

TEST(GstPromise, APromiseNobodyAnswersEndsTheWaitWithAnError)
{
    rtc::gst::ensure_initialised();
    rtc::gst::PendingPromise promise;
    auto started = std::chrono::steady_clock::now();
    auto reply = promise.wait(100ms, "create-offer");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "create-offer: no answer from the stack in time");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // A reply that comes later finds an interrupted promise and is dropped.
    gst_promise_reply(promise.get(), gst_structure_new_empty("late"));
}

TEST(GstPromise, AbandoningEndsAWaitOnAnotherThreadAtOnce)
{
    // A peer connection closing while some thread waits for statistics ends
    // that wait, rather than letting it run to its limit with the closing
    // thread joined behind it.
    rtc::gst::ensure_initialised();
    rtc::gst::PendingPromise promise;
    util::Expected<rtc::gst::Structure, std::string> reply = util::unexpected(std::string("not yet"));
    std::thread waiter([&] { reply = promise.wait(std::chrono::hours(1), "get-stats"); });
    std::this_thread::sleep_for(20ms);
    promise.abandon();
    waiter.join();
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "get-stats: the peer connection closed");
    // Abandoned before the wait begins: it does not wait at all.
    rtc::gst::PendingPromise early;
    early.abandon();
    auto at_once = early.wait(std::chrono::hours(1), "create-answer");
    ASSERT_FALSE(at_once);
    EXPECT_EQ(at_once.error(), "create-answer: the peer connection closed");
}

// Scripts of what arrives and what is sent, with the change each poll must
// report. Times are milliseconds after the connection came up.
struct LivenessStep {
    enum Kind { Media, Report, Heard, Sent, Poll } kind;
    long at;
    std::optional<rtc::Liveness::Change> expected {};
};

void run_liveness(char const* name, std::vector<LivenessStep> const& steps)
{
    using Change = rtc::Liveness::Change;
    rtc::Liveness check({ .silence = 2000ms, .reports_only = 8000ms, .unheard = 15000ms });
    auto t0 = std::chrono::steady_clock::time_point(10s);
    EXPECT_EQ(check.poll(t0 - 60s), std::nullopt) << name << ": not armed before the connection is up";
    check.arm(t0);
    for (auto const& step : steps) {
        auto now = t0 + std::chrono::milliseconds(step.at);
        switch (step.kind) {
        case LivenessStep::Media: check.on_media(now); break;
        case LivenessStep::Report: check.on_report(now); break;
        case LivenessStep::Heard: check.on_heard(); break;
        case LivenessStep::Sent: check.on_sent(now); break;
        case LivenessStep::Poll: {
            auto change = check.poll(now);
            auto text = [](std::optional<Change> c) { return !c ? "nothing" : *c == Change::Lost ? "Lost" : "Back"; };
            EXPECT_EQ(change, step.expected) << name << " at " << step.at << " ms: " << text(change) << ", wanted "
                                             << text(step.expected);
            break;
        }
        }
    }
}

TEST(Liveness, LossAndReturnFollowWhatArrivesAndWhatThePeerReports)
{
    using S = LivenessStep;
    auto lost = rtc::Liveness::Change::Lost;
    auto back = rtc::Liveness::Change::Back;
    run_liveness("media stops and comes back",
        { { S::Poll, 1999 }, { S::Media, 1500 }, { S::Poll, 3499 }, { S::Poll, 3500, lost }, { S::Poll, 9000 },
            { S::Media, 9100 }, { S::Poll, 9110, back }, { S::Media, 9120 }, { S::Poll, 11120, lost } });
    run_liveness("a peer without a microphone keeps reporting",
        { { S::Media, 1000 }, { S::Report, 2500 }, { S::Report, 3500 }, { S::Poll, 4000 }, { S::Report, 9000 },
            { S::Poll, 16000 }, { S::Poll, 17000, lost }, { S::Report, 17100 }, { S::Poll, 17200, back } });
    run_liveness("our stream must be reported while we send",
        { { S::Sent, 100 }, { S::Media, 5000 }, { S::Media, 10000 }, { S::Media, 15000 }, { S::Poll, 15099 },
            { S::Poll, 15100, lost }, { S::Media, 16000 }, { S::Poll, 16000 }, { S::Heard, 16500 },
            { S::Poll, 16600, back }, { S::Sent, 16700 }, { S::Media, 17000 }, { S::Media, 18000 },
            { S::Heard, 18000 }, { S::Poll, 18500 } });
    run_liveness("nothing sent, nothing to be reported",
        { { S::Media, 1000 }, { S::Media, 2500 }, { S::Report, 2600 }, { S::Media, 4000 }, { S::Media, 5500 },
            { S::Media, 7000 }, { S::Media, 8500 }, { S::Media, 10000 }, { S::Media, 11500 }, { S::Media, 13000 },
            { S::Media, 14500 }, { S::Media, 16000 }, { S::Poll, 17000 } });
    // After a cut longer than the report window the peer gets a fresh one
    // from the moment its packets return.
    run_liveness("a long cut",
        { { S::Sent, 0 }, { S::Media, 1000 }, { S::Heard, 1000 }, { S::Sent, 1020 }, { S::Poll, 3000, lost },
            { S::Poll, 20000 }, { S::Media, 21000 }, { S::Poll, 21000, back }, { S::Media, 30000 },
            { S::Poll, 30000 }, { S::Media, 36000 }, { S::Poll, 36000, lost } });
}

TEST(SampleClock, FramesFollowOnFromTheSampleCountNotFromWhenTheyArrive)
{
    using ms = std::chrono::milliseconds;
    struct Step {
        long now_ms; // running time when the frame is handed over
        long expected_ms; // its presentation time
    } const steps[] = {
        { 1000, 1000 }, // the first frame starts at the running time
        { 1025, 1020 }, // late hand-overs do not move the count
        { 1033, 1040 }, // nor do early ones
        { 1075, 1060 },
        { 1260, 1080 }, // 180 ms behind: still within the count
        { 1500, 1500 }, // a stall of more than 200 ms starts again from the clock
        { 1502, 1520 },
        { 1400, 1540 }, // a clock that reads earlier never takes the count back
    };
    rtc::SampleClock clock;
    for (auto const& step : steps)
        EXPECT_EQ(clock.stamp(ms(step.now_ms), 20ms), ms(step.expected_ms)) << "handed over at " << step.now_ms;
}

}
