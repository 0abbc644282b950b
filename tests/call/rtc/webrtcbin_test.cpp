// The webrtcbin adapter against itself: negotiation in this process, media
// between two peer connections in a private network namespace.

#include "call/rtc/sdp_text.h"
#include "call/rtc/webrtcbin_stack.h"
#include "util/channel.h"

#include "../support/netns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The last two strings come back in the SDP in reverse order, as "a=msid:moravine audio", which
// the first negotiation test searches for. Changing either one here means changing that search
// too.
rtc::TrackOptions opus_track()
{
    return { "audio/opus", 48000, 1, "", "audio", "moravine" };
}

// One peer of a test call. The callbacks of the connection arrive as messages in these channels,
// so a test can wait for an event with a time limit, and events that come early stay queued until
// the test looks for them.
struct Side {
    std::shared_ptr<rtc::PeerConnection> pc;
    rtc::AddedTrack track;
    util::Receiver<rtc::CandidateInit> candidates;
    util::Receiver<rtc::PeerConnectionState> states;
    util::Receiver<std::shared_ptr<rtc::RemoteTrack>> remote_tracks;
    util::Receiver<std::string> faults;
    std::atomic<int> gathering_done { 0 };
};

// The track is added before any offer or answer is made, so the descriptions created later already
// have an audio section for it.
std::unique_ptr<Side> make_side(rtc::Stack& stack, rtc::WebrtcbinOptions const& = {})
{
    auto side = std::make_unique<Side>();
    auto pc = stack.create_peer_connection({});
    EXPECT_TRUE(pc) << pc.error();
    side->pc = *pc;
    auto track = side->pc->add_track(opus_track());
    EXPECT_TRUE(track) << track.error();
    side->track = *track;
    // Each channel is split: the sending end is copied into a handler and lives as long as that
    // handler, while the receiving end is kept in the Side for the test thread.
    auto [ctx, crx] = util::make_channel<rtc::CandidateInit>();
    auto [stx, srx] = util::make_channel<rtc::PeerConnectionState>();
    auto [ttx, trx] = util::make_channel<std::shared_ptr<rtc::RemoteTrack>>();
    auto [ftx, frx] = util::make_channel<std::string>();
    side->candidates = std::move(crx);
    side->states = std::move(srx);
    side->remote_tracks = std::move(trx);
    side->faults = std::move(frx);
    // The handler gets a plain pointer because the Side owns the connection that holds the
    // handler. Side is on the heap, so its address stays the same when the unique_ptr is returned
    // and moved.
    auto* raw = side.get();
    // An empty optional marks the end of gathering and is only counted. A candidate without an
    // init has nothing to pass to the other peer and is dropped.
    side->pc->on_local_candidate([ctx = ctx, raw](std::optional<rtc::LocalCandidate> c) {
        if (!c)
            ++raw->gathering_done;
        else if (c->init)
            ctx.send(*c->init);
    });
    side->pc->on_pc_state([stx = stx](rtc::PeerConnectionState s) { stx.send(s); });
    side->pc->on_remote_track([ttx = ttx](std::shared_ptr<rtc::RemoteTrack> t) { ttx.send(std::move(t)); });
    side->pc->on_fault([ftx = ftx](std::string f) { ftx.send(std::move(f)); });
    return side;
}

// Offer from a, answer from b; `tamper` may change the answer on its way.
void negotiate(Side& a, Side& b, std::function<std::string(std::string)> tamper = {})
{
    // Each description is applied on the side that made it before the other side gets it. A failed
    // ASSERT leaves only this helper, not the function that called it.
    auto offer = a.pc->create_offer({});
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_TRUE(a.pc->set_local_description(*offer));
    auto applied = b.pc->set_remote_description(*offer);
    ASSERT_TRUE(applied) << applied.error();
    auto answer = b.pc->create_answer();
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(b.pc->set_local_description(*answer));
    // The change is made to a copy: b keeps its own answer unaltered as its local description, and
    // only a sees the tampered text.
    auto sent = *answer;
    if (tamper)
        sent.sdp = tamper(sent.sdp);
    auto taken = a.pc->set_remote_description(sent);
    ASSERT_TRUE(taken) << taken.error();
}

// Takes states off the side's queue until the wanted one comes. States passed over on the way are
// gone, so a later check on the same side sees only what arrives after this call.
bool wait_for_state(Side& side, rtc::PeerConnectionState wanted, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        // Waiting in slices of 100 ms lets the loop look at the deadline again, so the call can
        // overrun its limit by about one slice.
        if (auto s = side.states.receive_for(100ms); s && *s == wanted)
            return true;
    }
    return false;
}

// Moves over what is queued at this moment and does not wait for more, so callers repeat it while
// gathering goes on. A refused candidate is not counted as a failure here.
void trade_candidates(Side& from, Side& to)
{
    while (auto c = from.candidates.try_receive())
        (void)to.pc->add_ice_candidate(*c);
}

// Three rounds on the same pair of connections: a first negotiation, an ICE restart, and a plain
// offer after it. Each round must end in the stable state before the next offer, so the order of
// the calls matters. No candidates are traded, since only the texts and the signaling states are
// examined.
TEST(WebrtcbinNegotiation, OfferAndAnswerCarryOneBundledOpusLineWithPayloadType111)
{
    auto stack = rtc::make_webrtcbin_stack();
    ASSERT_TRUE(stack->prepare());
    auto a = make_side(*stack);
    auto b = make_side(*stack);
    auto offer = a->pc->create_offer({});
    ASSERT_TRUE(offer) << offer.error();
    EXPECT_EQ(rtc::media_count(offer->sdp), 1u);
    // Port 9 is the usual placeholder in an m= line whose real addresses travel as ICE candidates.
    EXPECT_NE(offer->sdp.find("m=audio 9 UDP/TLS/RTP/SAVPF 111"), std::string::npos) << offer->sdp;
    EXPECT_NE(offer->sdp.find("a=group:BUNDLE"), std::string::npos);
    // Creating an offer must leave the signaling state alone; it changes only when the offer is
    // set as the local description, as the check after that call shows.
    EXPECT_EQ(a->pc->signaling_state(), rtc::SignalingState::Stable);
    ASSERT_TRUE(a->pc->set_local_description(*offer));
    EXPECT_EQ(a->pc->signaling_state(), rtc::SignalingState::HaveLocalOffer);
    auto local = a->pc->local_description();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->type, rtc::SdpType::Offer);

    ASSERT_TRUE(b->pc->set_remote_description(*offer));
    auto answer = b->pc->create_answer();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_NE(answer->sdp.find("a=rtpmap:111 OPUS/48000/2"), std::string::npos) << answer->sdp;
    // Kept for the second answer, which must have the same DTLS role: a changed role would not fit
    // the association already set up between the peers.
    auto first_role = rtc::setup_role(answer->sdp);
    ASSERT_TRUE(b->pc->set_local_description(*answer));
    ASSERT_TRUE(a->pc->set_remote_description(*answer));
    EXPECT_EQ(a->pc->signaling_state(), rtc::SignalingState::Stable);

    // An ICE restart: new credentials in the offer and, since the peer's
    // changed, in the answer too, which keeps the role of the first answer.
    auto again = a->pc->create_offer({ .ice_restart = true });
    ASSERT_TRUE(again) << again.error();
    ASSERT_TRUE(a->pc->set_local_description(*again));
    ASSERT_TRUE(b->pc->set_remote_description(*again));
    auto second = b->pc->create_answer();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(rtc::setup_role(second->sdp), first_role);
    ASSERT_TRUE(b->pc->set_local_description(*second));
    EXPECT_TRUE(a->pc->set_remote_description(*second));
    // These are read from the first round's texts, which later rounds do not alter. Both must be
    // present, or the comparisons with the restarted credentials would pass against nothing.
    auto offered = rtc::ice_credentials_of(offer->sdp, 0);
    auto answered = rtc::ice_credentials_of(answer->sdp, 0);
    ASSERT_TRUE(offered && answered);
    EXPECT_NE(rtc::ice_credentials_of(again->sdp, 0), offered) << again->sdp;
    EXPECT_NE(rtc::ice_credentials_of(second->sdp, 0), answered) << second->sdp;

    // A later offer without restart keeps the credentials now in use on
    // both sides, not the ones webrtcbin made first.
    auto plain = a->pc->create_offer({});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(rtc::ice_credentials_of(plain->sdp, 0), rtc::ice_credentials_of(again->sdp, 0)) << plain->sdp;
    ASSERT_TRUE(a->pc->set_local_description(*plain));
    ASSERT_TRUE(b->pc->set_remote_description(*plain));
    auto third = b->pc->create_answer();
    ASSERT_TRUE(third) << third.error();
    EXPECT_EQ(rtc::ice_credentials_of(third->sdp, 0), rtc::ice_credentials_of(second->sdp, 0)) << third->sdp;
    EXPECT_EQ(third->sdp.find("a=candidate:"), std::string::npos) << "candidates go out only with a restart";

    // Every description names the track's stream, and only that one.
    for (auto const* description : { &*offer, &*answer, &*again, &*second, &*plain, &*third }) {
        auto const& sdp = description->sdp;
        // The second search starts one character after the first hit, so it finds only a further
        // msid line. If there is none at all, first is npos and first + 1 wraps to 0; that search
        // finds nothing either, and the EXPECT_NE in between is the one that reports it.
        auto first = sdp.find("a=msid:");
        EXPECT_NE(sdp.find("a=msid:moravine audio\r\n"), std::string::npos) << sdp;
        EXPECT_EQ(sdp.find("a=msid:", first + 1), std::string::npos) << sdp;
    }
}

TEST(WebrtcbinNegotiation, BadDescriptionsAndAnswersOutOfTurnAreRefused)
{
    auto stack = rtc::make_webrtcbin_stack();
    // An empty text, a word that is not SDP, and a session part with no media section at all.
    struct Case {
        char const* sdp;
    } cases[] = { { "" }, { "hello" }, { "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n" } };
    for (auto const& c : cases)
        EXPECT_FALSE(stack->description_from_text(rtc::SdpType::Offer, c.sdp)) << c.sdp;

    auto a = make_side(*stack);
    auto b = make_side(*stack);
    auto offer = a->pc->create_offer({});
    ASSERT_TRUE(offer);
    // An answer while no offer of ours is outstanding.
    auto stray = b->pc->set_remote_description({ rtc::SdpType::Answer, offer->sdp });
    EXPECT_FALSE(stray);
}

TEST(WebrtcbinNegotiation, CandidatesAreCheckedBeforeTheyReachWebrtcbin)
{
    auto stack = rtc::make_webrtcbin_stack();
    auto a = make_side(*stack);
    auto b = make_side(*stack);
    std::string const good = "candidate:1 1 UDP 2015363327 198.18.0.1 40000 typ host";
    // The same candidate string is accepted by the first row of the table below, so what is
    // refused here is the order of calls and not the text.
    EXPECT_FALSE(b->pc->add_ice_candidate({ good, std::nullopt, 0, std::nullopt })) << "no remote description yet";
    auto offer = a->pc->create_offer({});
    ASSERT_TRUE(offer);
    ASSERT_TRUE(a->pc->set_local_description(*offer));
    ASSERT_TRUE(b->pc->set_remote_description(*offer));
    // The mid is read from the offer so that the table does not depend on how webrtcbin names its
    // sections.
    auto mid = rtc::mid_of_mline(offer->sdp, 0);
    ASSERT_TRUE(mid);

    // The init values are the candidate text, the mid, the line index and a fourth one left unset
    // here. Either a known mid or a valid index is enough, and an empty mid falls back to the
    // index, but an unknown mid is refused even beside a valid index. Index 1 fails because the
    // offer has one section, numbered 0. An empty candidate, the end-of-candidates mark, needs
    // neither. The last three rows break the text itself: a priority that is no number, a missing
    // "candidate:" prefix, and port 70000, above the limit of 65535.
    struct Case {
        rtc::CandidateInit init;
        bool accepted;
    } cases[] = {
        { { good, std::nullopt, 0, std::nullopt }, true },
        { { good, *mid, std::nullopt, std::nullopt }, true },
        { { good, "", 0, std::nullopt }, true },
        { { "", std::nullopt, std::nullopt, std::nullopt }, true },
        { { good, "nope", 0, std::nullopt }, false },
        { { good, std::nullopt, 1, std::nullopt }, false },
        { { good, std::nullopt, std::nullopt, std::nullopt }, false },
        { { "candidate:1 1 UDP x 198.18.0.1 40000 typ host", std::nullopt, 0, std::nullopt }, false },
        { { "1 1 UDP 2015363327 198.18.0.1 40000 typ host", std::nullopt, 0, std::nullopt }, false },
        { { "candidate:1 1 UDP 1 198.18.0.1 70000 typ host", std::nullopt, 0, std::nullopt }, false },
    };
    // All rows go to the same connection in turn, so a refused candidate must not upset the ones
    // after it.
    for (auto const& c : cases) {
        auto result = b->pc->add_ice_candidate(c.init);
        EXPECT_EQ(result.has_value(), c.accepted) << c.init.candidate << " / " << c.init.sdp_mid.value_or("(none)");
    }
}

TEST(WebrtcbinNegotiation, AnOfferWithVideoAndDataIsAnsweredWithOnlyTheAudioLine)
{
    auto stack = rtc::make_webrtcbin_stack();
    auto a = make_side(*stack);
    auto b = make_side(*stack);
    auto offer = a->pc->create_offer({});
    ASSERT_TRUE(offer);
    // A browser-style offer with a video section after the audio one.
    auto sections = rtc::split_sdp(offer->sdp);
    // This is a copy of the audio section, so the edits below leave the original in place as the
    // first section. Reusing it gives the video section valid ICE and DTLS lines.
    auto video = sections.media.front();
    video[0] = "m=video 9 UDP/TLS/RTP/SAVPF 96";
    // The mid has to be unique within the description, and the rtpmap number has to match the 96
    // in the new m= line.
    for (auto& line : video) {
        if (line.starts_with("a=mid:"))
            line = "a=mid:video1";
        if (line.starts_with("a=rtpmap:"))
            line = "a=rtpmap:96 VP8/90000";
    }
    // These lines describe the audio payload type and the audio source, and would contradict the
    // rewritten section.
    std::erase_if(video, [](std::string const& l) { return l.starts_with("a=fmtp") || l.starts_with("a=ssrc"); });
    sections.media.push_back(video);
    // The new mid joins the bundle group as well: a group line ending in "audio0", for example,
    // would then end in "audio0 video1".
    for (auto& line : sections.session) {
        if (line.starts_with("a=group:BUNDLE"))
            line += " video1";
    }
    auto mixed = rtc::join_sdp(sections);
    auto applied = b->pc->set_remote_description({ rtc::SdpType::Offer, mixed });
    ASSERT_TRUE(applied) << applied.error();
    auto answer = b->pc->create_answer();
    ASSERT_TRUE(answer) << answer.error();
    auto answered = rtc::split_sdp(answer->sdp);
    // An answer has one m= line for each in the offer, in the same order. A section that is turned
    // down stays in place with port 0, which is how the video line is recognised as refused.
    ASSERT_EQ(answered.media.size(), 2u) << answer->sdp;
    EXPECT_TRUE(answered.media[0][0].starts_with("m=audio 9 ")) << answered.media[0][0];
    EXPECT_TRUE(answered.media[1][0].starts_with("m=video 0 ")) << answered.media[1][0];
}

// Media between two peers in this process; both ends of the veth pair are
// in the one namespace.
void connect_in_namespace(bool tamper_fingerprint)
{
    // An empty string means success; otherwise the returned text appears in the failure message.
    ASSERT_EQ(test_netns::make_veth_pair(), "");
    auto stack = rtc::make_webrtcbin_stack();
    ASSERT_TRUE(stack->prepare());
    auto a = make_side(*stack);
    auto b = make_side(*stack);
    // Left empty, this tests as false in negotiate, and the answer goes through unchanged.
    std::function<std::string(std::string)> tamper;
    if (tamper_fingerprint) {
        tamper = [](std::string sdp) {
            auto at = sdp.find("a=fingerprint:sha-256 ");
            if (at != std::string::npos) {
                // The searched prefix is 22 characters long, so this is the first hex digit of the
                // fingerprint. An A becomes B and a 3, for instance, becomes A, so the line stays
                // well formed and only the value is wrong.
                auto& c = sdp[at + 22];
                c = c == 'A' ? 'B' : 'A';
            }
            return sdp;
        };
    }
    negotiate(*a, *b, tamper);
    std::atomic<bool> stop { false };
    // Both flags are atomic because the writer thread reads them while this thread sets them.
    std::atomic<bool> pause_a { false };
    // The writer starts before the peers are connected and ignores the results, so samples that
    // cannot be sent yet do no harm. The sleep matches the 20 ms each sample stands for.
    std::thread writer([&] {
        std::uint8_t silence[3] = { 0xf8, 0xff, 0xfe };
        while (!stop) {
            if (!pause_a)
                (void)a->track.track->write_sample(silence, 20ms);
            (void)b->track.track->write_sample(silence, 20ms);
            std::this_thread::sleep_for(20ms);
        }
    });
    // A bound for a loaded machine, not a pace the connection must keep.
    auto until = std::chrono::steady_clock::now() + 40s;
    // In the tampered run this records that a reported the fault, so the same loop serves both
    // cases.
    bool connected = false;
    while (std::chrono::steady_clock::now() < until && !connected) {
        // Candidates keep coming while the peers connect, so they are passed both ways on each
        // turn. The wait of up to 50 ms below keeps the loop from spinning.
        trade_candidates(*a, *b);
        trade_candidates(*b, *a);
        if (tamper_fingerprint) {
            if (auto fault = a->faults.receive_for(50ms)) {
                EXPECT_NE(fault->find("fingerprint"), std::string::npos) << *fault;
                connected = true;
            }
        } else if (auto s = a->states.receive_for(50ms); s && *s == rtc::PeerConnectionState::Connected) {
            connected = true;
        }
    }
    if (tamper_fingerprint) {
        EXPECT_TRUE(connected) << "the tampered answer was not refused";
        // The refusing side never reported connected.
        while (auto s = a->states.try_receive())
            EXPECT_NE(*s, rtc::PeerConnectionState::Connected);
        // The writer uses the sides and the flags by reference, so it has to be joined before they
        // go out of scope.
        stop = true;
        writer.join();
        return;
    }
    ASSERT_TRUE(connected) << "no connection in 40 s";
    // Nothing has read b's states so far, so a connected state reported during the loop above is
    // still in the queue.
    ASSERT_TRUE(wait_for_state(*b, rtc::PeerConnectionState::Connected, 30s));

    auto remote = a->remote_tracks.receive_for(10s);
    ASSERT_TRUE(remote && *remote);
    EXPECT_EQ((*remote)->codec().mime_type, "audio/opus");
    EXPECT_EQ((*remote)->codec().channels, 2);
    std::uint8_t buffer[1500];
    auto read = (*remote)->read_payload(buffer);
    ASSERT_TRUE(read) << read.error();
    // The length of the silence frame the writer sends: the payload comes out without any RTP
    // header bytes.
    EXPECT_EQ(*read, 3u);

    // The selected pair may show up in the statistics a moment after the
    // connection state.
    auto stats = a->pc->get_stats();
    // Captures stats by reference, so after each refresh it searches the new result.
    auto find_nominated = [&] {
        return std::find_if(stats->pairs.begin(), stats->pairs.end(), [](auto const& p) { return p.nominated; });
    };
    auto stats_until = std::chrono::steady_clock::now() + 20s;
    // A failed result ends the loop before it is dereferenced, and the ASSERT below then prints
    // its error.
    while (stats && find_nominated() == stats->pairs.end() && std::chrono::steady_clock::now() < stats_until) {
        std::this_thread::sleep_for(100ms);
        stats = a->pc->get_stats();
    }
    ASSERT_TRUE(stats) << stats.error();
    // Looked up again after the loop, since assigning a new result to stats makes iterators into
    // the old one invalid.
    auto nominated = find_nominated();
    ASSERT_NE(nominated, stats->pairs.end());
    // A pair names its candidates only by id, so the details of the local one have to be found in
    // the candidate list.
    auto local = std::find_if(stats->candidates.begin(), stats->candidates.end(),
        [&](auto const& c) { return c.id == nominated->local_candidate_id; });
    ASSERT_NE(local, stats->candidates.end());
    EXPECT_TRUE(local->local);
    // The veth pair has IPv6 link-local addresses too; which family's pair
    // is chosen first depends on when the checks run.
    EXPECT_TRUE(local->network == rtc::NetworkType::Udp4 || local->network == rtc::NetworkType::Udp6)
        << static_cast<int>(local->network);

    // a stops sending media, as when its microphone is gone: it still
    // reports, so b does not take it for a lost connection.
    pause_a = true;
    // Here false is the good result, reached only after the full 6 seconds. The wait also empties
    // b's queue, so the check after the restart sees only later states.
    EXPECT_FALSE(wait_for_state(*b, rtc::PeerConnectionState::Disconnected, 6s));
    pause_a = false;

    // An ICE restart from a: both sides take new credentials, a's offer
    // carries its candidates, and media goes on.
    auto restart = a->pc->create_offer({ .ice_restart = true });
    ASSERT_TRUE(restart) << restart.error();
    // The leading line break makes sure that the attribute starts a line of its own.
    EXPECT_NE(restart->sdp.find("\r\na=candidate:"), std::string::npos) << restart->sdp;
    ASSERT_TRUE(a->pc->set_local_description(*restart));
    ASSERT_TRUE(b->pc->set_remote_description(*restart));
    auto restarted = b->pc->create_answer();
    ASSERT_TRUE(restarted) << restarted.error();
    EXPECT_NE(restarted->sdp.find("\r\na=candidate:"), std::string::npos) << restarted->sdp;
    ASSERT_TRUE(b->pc->set_local_description(*restarted));
    ASSERT_TRUE(a->pc->set_remote_description(*restarted));
    // For 5 seconds every read has to succeed, while new candidates are still passed both ways.
    auto restart_until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < restart_until) {
        trade_candidates(*a, *b);
        trade_candidates(*b, *a);
        ASSERT_TRUE((*remote)->read_payload(buffer)) << "media stopped after the restart";
    }
    // Covers all states b has reported since the end of the 6 second wait, thus both the return of
    // a's media and the restart.
    while (auto s = b->states.try_receive())
        EXPECT_NE(*s, rtc::PeerConnectionState::Disconnected) << "b lost a during the restart";

    // The writer is still running at this point, so it may call write_sample on the closed
    // connection; it ignores the result.
    ASSERT_TRUE(a->pc->close());
    // The test still holds the remote track, so the object outlives the close and its read must
    // return an error.
    EXPECT_FALSE((*remote)->read_payload(buffer)) << "reads fail once closed";
    EXPECT_FALSE(a->track.sender->read_rtcp(buffer));
    stop = true;
    writer.join();
}

void release_on_the_event_thread()
{
    ASSERT_EQ(test_netns::make_veth_pair(), "");
    // A handler holds the last reference and lets it go on the event thread
    // (as a handler that upgraded a weak reference would): the peer
    // connection is destroyed there, and the event thread must not touch it
    // afterwards. Gathering completes even with no usable interface.
    auto stack = rtc::make_webrtcbin_stack();
    ASSERT_TRUE(stack->prepare());
    // The connection holds the handler, the handler holds this object, and this object holds the
    // connection. The handler breaks that ring itself by moving the reference out.
    struct Holder {
        std::mutex mutex;
        std::shared_ptr<rtc::PeerConnection> pc;
    };
    auto holder = std::make_shared<Holder>();
    auto [released_tx, released_rx] = util::make_channel<std::thread::id>();
    {
        auto pc = stack->create_peer_connection({});
        ASSERT_TRUE(pc) << pc.error();
        ASSERT_TRUE((*pc)->add_track(opus_track()));
        holder->pc = *pc;
        (*pc)->on_local_candidate([holder, released_tx = released_tx](std::optional<rtc::LocalCandidate> c) {
            // Single candidates are ignored; only the end of gathering triggers the release.
            if (c)
                return;
            std::shared_ptr<rtc::PeerConnection> last;
            {
                // The lock covers only the move. The reference is dropped after the block, so the
                // connection is not destroyed while the mutex is held.
                std::lock_guard lock(holder->mutex);
                last = std::move(holder->pc);
            }
            last.reset();
            // Sent after the reset, so the test thread hears of it only when the handler has given
            // up its reference.
            released_tx.send(std::this_thread::get_id());
        });
        auto offer = (*pc)->create_offer({});
        ASSERT_TRUE(offer) << offer.error();
        // Gathering begins once the local description is set, so the handler is installed before
        // this. The local reference ends with this block, leaving the one in the holder.
        ASSERT_TRUE((*pc)->set_local_description(*offer));
    }
    auto released_on = released_rx.receive_for(20s);
    ASSERT_TRUE(released_on) << "gathering never completed";
    // A different thread id shows that the handler did not run inside a call made by this thread.
    EXPECT_NE(*released_on, std::this_thread::get_id());
    // The event thread winds down on its own; give it a few of its turns.
    std::this_thread::sleep_for(600ms);
    std::lock_guard lock(holder->mutex);
    EXPECT_FALSE(holder->pc);
}

void close_while_a_handler_asks_for_statistics()
{
    ASSERT_EQ(test_netns::make_veth_pair(), "");
    // The old path report: a handler on the event thread waits for the
    // statistics while the call thread closes. Close ends that wait and
    // returns well before the promise limit.
    rtc::WebrtcbinOptions options;
    // Far above the one minute allowed at the end, so a close that merely waited for the limit to
    // pass would fail the test.
    options.promise_limit = std::chrono::minutes(5);
    auto stack = rtc::make_webrtcbin_stack(options);
    ASSERT_TRUE(stack->prepare());
    auto pc = stack->create_peer_connection({});
    ASSERT_TRUE(pc) << pc.error();
    ASSERT_TRUE((*pc)->add_track(opus_track()));
    // A strong reference in the handler would make the connection keep itself alive; the handler
    // takes one only while it runs.
    std::weak_ptr<rtc::PeerConnection> weak = *pc;
    auto [asked_tx, asked_rx] = util::make_channel<bool>();
    (*pc)->on_local_candidate([weak, asked_tx = asked_tx](std::optional<rtc::LocalCandidate> c) {
        if (c)
            return;
        if (auto strong = weak.lock()) {
            // Sent before the first request, so that this thread can call close while the handler
            // is busy with the loop below.
            asked_tx.send(true);
            // Ends at the first request that fails, which the close is meant to bring about; the
            // count of 1000 keeps the handler from looping without end.
            for (int i = 0; i < 1000 && strong->get_stats(); ++i) { }
        }
    });
    auto offer = (*pc)->create_offer({});
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_TRUE((*pc)->set_local_description(*offer));
    ASSERT_TRUE(asked_rx.receive_for(20s)) << "gathering never completed";
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE((*pc)->close());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(1));
}

// Gathering needs an interface that is not loopback: these run in a
// namespace with the veth pair too.
TEST(WebrtcbinLifetime, ThePeerConnectionMayBeReleasedOnItsOwnEventThread)
{
    // The test body runs twice: the outer run starts this same test inside a namespace, and there
    // inside() is true and the real work is done.
    if (test_netns::inside()) {
        release_on_the_event_thread();
        return;
    }
    std::string error;
    // The string is the full gtest name of this test, suite and name, and has to change with it.
    int status = test_netns::run_in_namespace("WebrtcbinLifetime.ThePeerConnectionMayBeReleasedOnItsOwnEventThread", error);
    // -1 means that the inner run gave no status of its own, and error says why. Any other value
    // except 0 counts as a failure of the inner run.
    ASSERT_NE(status, -1) << error;
    EXPECT_EQ(status, 0);
}

TEST(WebrtcbinLifetime, CloseReturnsWhileAHandlerAsksForStatistics)
{
    if (test_netns::inside()) {
        close_while_a_handler_asks_for_statistics();
        return;
    }
    std::string error;
    int status = test_netns::run_in_namespace("WebrtcbinLifetime.CloseReturnsWhileAHandlerAsksForStatistics", error);
    ASSERT_NE(status, -1) << error;
    EXPECT_EQ(status, 0);
}

// The run with an untouched answer, which goes through media, statistics, the pause, the ICE
// restart and the close.
TEST(WebrtcbinMedia, TwoPeersConnectCarryPacketsAndReportSilence)
{
    if (test_netns::inside()) {
        connect_in_namespace(false);
        return;
    }
    std::string error;
    int status = test_netns::run_in_namespace("WebrtcbinMedia.TwoPeersConnectCarryPacketsAndReportSilence", error);
    ASSERT_NE(status, -1) << error;
    EXPECT_EQ(status, 0);
}

// The run with the altered fingerprint, which ends as soon as a has reported the fault and its
// queued states have been checked.
TEST(WebrtcbinMedia, APeerCertificateThatDoesNotMatchItsFingerprintIsRefused)
{
    if (test_netns::inside()) {
        connect_in_namespace(true);
        return;
    }
    std::string error;
    int status
        = test_netns::run_in_namespace("WebrtcbinMedia.APeerCertificateThatDoesNotMatchItsFingerprintIsRefused", error);
    ASSERT_NE(status, -1) << error;
    EXPECT_EQ(status, 0);
}

}
