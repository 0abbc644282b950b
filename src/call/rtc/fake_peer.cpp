/*
 * Plays a peer connection, its tracks and its stack in memory for tests. FakeStack hands out
 * FakePeer objects and keeps them; each peer records the calls made on it, returns scripted errors
 * or invented descriptions, and tracks the signaling state under its own mutex. Hooks and event
 * handlers run with that mutex released, so they may call back into the peer. Closing a peer is
 * what ends the blocking reads: it drops the close channel that its RTP senders wait on and ends
 * each remote track it still holds.
 */
#include "call/rtc/fake_peer.h"

#include <cstring>

namespace rtc {

Result<void> FakeLocalTrack::write_sample(std::span<std::uint8_t const> payload, std::chrono::microseconds duration)
{
    // A stopped track is checked first, so it reports "track stopped" and uses up no scripted
    // failure. After fail_writes(2, "x") on a running track, two writes return "x" and store
    // nothing, and the third is kept.
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return util::unexpected(std::string("track stopped"));
    if (m_failures > 0) {
        --m_failures;
        return util::unexpected(m_error);
    }
    // The payload is copied because the span belongs to the caller and may be reused after the
    // call.
    m_written.push_back({ { payload.begin(), payload.end() }, duration });
    return {};
}

void FakeLocalTrack::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
}

std::vector<FakeLocalTrack::Written> FakeLocalTrack::written() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

// Replaces what was left of an earlier script instead of adding to it; a count of 0 ends the
// failures.
void FakeLocalTrack::fail_writes(std::size_t count, std::string error)
{
    std::lock_guard lock(m_mutex);
    m_failures = count;
    m_error = std::move(error);
}

// Blocks until the peer drops its end of the close channel and then fails; the buffer is never
// filled.
Result<std::size_t> FakeRtpSender::read_rtcp(std::span<std::uint8_t>)
{
    // Nothing is ever sent on this queue; it only closes.
    (void)m_closed->receive();
    return util::unexpected(std::string("sender stopped"));
}

FakeRemoteTrack::FakeRemoteTrack(CodecParameters codec)
    : m_codec(std::move(codec))
{
    auto [tx, rx] = util::make_channel<std::vector<std::uint8_t>>();
    m_tx = std::move(tx);
    m_rx = std::move(rx);
}

// The mutex stays held while receive() blocks, so a second reader waits for the first. feed() and
// end() do not take it and can therefore wake a blocked reader.
Result<std::size_t> FakeRemoteTrack::read_payload(std::span<std::uint8_t> buffer)
{
    std::lock_guard lock(m_mutex);
    for (;;) {
        auto payload = m_rx.receive();
        if (!payload)
            return util::unexpected(std::string("receiver stopped"));
        // Like the real track, a packet larger than the buffer is skipped.
        if (payload->size() > buffer.size())
            continue;
        // An empty payload is returned as a read of 0 bytes. The copy is skipped because data() of
        // an empty vector may be null, which memcpy does not allow.
        if (!payload->empty())
            std::memcpy(buffer.data(), payload->data(), payload->size());
        return payload->size();
    }
}

FakePeer::FakePeer(Configuration config)
    : m_config(std::move(config))
    , m_track(std::make_shared<FakeLocalTrack>())
{
    auto [tx, rx] = util::make_channel<int>();
    m_close_tx = std::move(tx);
    // Shared because every sender made by add_track holds the same receiver and may outlive the
    // peer.
    m_close_rx = std::make_shared<util::Receiver<int>>(std::move(rx));
}

// Closing here releases readers of tracks and senders that outlive the peer. After an explicit
// close() this does nothing.
FakePeer::~FakePeer()
{
    (void)close();
}

// The hook runs before the lock is taken, as the mutex is not recursive and the hook may call
// operations() or closed(). It also runs before the operation looks at its scripted error, so a
// hook that sets offer_error on "create_offer" makes that same call fail. Callers must not hold
// m_mutex.
void FakePeer::record(std::string operation)
{
    if (on_operation)
        on_operation(operation);
    std::lock_guard lock(m_mutex);
    m_operations.push_back(std::move(operation));
}

// closed() releases the mutex before the handler runs, so the handler can call add_ice_candidate
// or other methods of the peer. An event raised with no handler registered is dropped, not kept
// for later.
void FakePeer::emit_local_candidate(std::optional<LocalCandidate> candidate)
{
    if (!closed() && m_on_local_candidate)
        m_on_local_candidate(std::move(candidate));
}

void FakePeer::emit_ice_state(IceConnectionState state)
{
    if (!closed() && m_on_ice_state)
        m_on_ice_state(state);
}

void FakePeer::emit_pc_state(PeerConnectionState state)
{
    if (!closed() && m_on_pc_state)
        m_on_pc_state(state);
}

std::shared_ptr<FakeRemoteTrack> FakePeer::emit_remote_track(CodecParameters codec)
{
    auto track = std::make_shared<FakeRemoteTrack>(std::move(codec));
    {
        // The closed check and the insertion share one lock, so a concurrent close() either finds
        // the track in the list and ends it, or has already set m_closed and the track is ended
        // here. Without that a reader could block forever.
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            track->end();
            return track;
        }
        m_remote_tracks.push_back(track);
    }
    if (m_on_remote_track)
        m_on_remote_track(track);
    return track;
}

void FakePeer::emit_fault(std::string text)
{
    if (!closed() && m_on_fault)
        m_on_fault(std::move(text));
}

std::vector<std::string> FakePeer::operations() const
{
    std::lock_guard lock(m_mutex);
    return m_operations;
}

std::vector<CandidateInit> FakePeer::added_candidates() const
{
    std::lock_guard lock(m_mutex);
    return m_candidates;
}

std::optional<SessionDescription> FakePeer::remote_description() const
{
    std::lock_guard lock(m_mutex);
    return m_remote;
}

bool FakePeer::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::size_t FakePeer::offers_made() const
{
    std::lock_guard lock(m_mutex);
    return m_offers;
}

// Each call returns the same local track with a new sender, and track_options keeps the options of
// the last successful call. A scripted failure is still recorded as an operation.
Result<AddedTrack> FakePeer::add_track(TrackOptions const& options)
{
    record("add_track");
    if (add_track_error)
        return util::unexpected(*add_track_error);
    track_options = options;
    return AddedTrack { m_track, std::make_shared<FakeRtpSender>(m_close_rx) };
}

// Registering again replaces the earlier handler. The same holds for the other four setters.
void FakePeer::on_local_candidate(std::function<void(std::optional<LocalCandidate>)> f)
{
    record("on_local_candidate");
    m_on_local_candidate = std::move(f);
}
void FakePeer::on_ice_state(std::function<void(IceConnectionState)> f)
{
    record("on_ice_state");
    m_on_ice_state = std::move(f);
}
void FakePeer::on_pc_state(std::function<void(PeerConnectionState)> f)
{
    record("on_pc_state");
    m_on_pc_state = std::move(f);
}
void FakePeer::on_remote_track(std::function<void(std::shared_ptr<RemoteTrack>)> f)
{
    record("on_remote_track");
    m_on_remote_track = std::move(f);
}
void FakePeer::on_fault(std::function<void(std::string)> f)
{
    record("on_fault");
    m_on_fault = std::move(f);
}

// Numbers the offers so that a test can tell them apart: the first is "v=0 offer 1", the next "v=0
// offer 2". Scripted failures are not counted. The signaling state moves only when a description
// is set, not here.
Result<SessionDescription> FakePeer::create_offer(OfferOptions const& options)
{
    record(options.ice_restart ? "create_offer ice_restart" : "create_offer");
    if (offer_error)
        return util::unexpected(*offer_error);
    // Taken only after record(), which locks the same mutex itself.
    std::lock_guard lock(m_mutex);
    ++m_offers;
    return SessionDescription { SdpType::Offer, "v=0 offer " + std::to_string(m_offers) };
}

Result<SessionDescription> FakePeer::create_answer()
{
    record("create_answer");
    if (answer_error)
        return util::unexpected(*answer_error);
    std::lock_guard lock(m_mutex);
    if (m_signaling != SignalingState::HaveRemoteOffer)
        return util::unexpected(std::string("no remote offer to answer"));
    // m_remote holds a value here, because HaveRemoteOffer is entered only in
    // set_remote_description, which stores the description under the same lock. Answering "v=0
    // offer 1" gives "v=0 answer to v=0 offer 1".
    return SessionDescription { SdpType::Answer, "v=0 answer to " + m_remote->sdp };
}

Result<void> FakePeer::set_local_description(SessionDescription const& description)
{
    record(std::string("set_local_description ") + std::string(sdp_type_text(description.type)));
    if (set_local_error)
        return util::unexpected(*set_local_error);
    std::lock_guard lock(m_mutex);
    if (description.type == SdpType::Offer) {
        // A new offer may replace one that is still unanswered, but not while a remote offer waits
        // for its answer.
        if (m_signaling != SignalingState::Stable && m_signaling != SignalingState::HaveLocalOffer)
            return util::unexpected(std::string("local offer in the wrong state"));
        m_pending_local = description;
        m_signaling = SignalingState::HaveLocalOffer;
    } else {
        if (m_signaling != SignalingState::HaveRemoteOffer)
            return util::unexpected(std::string("local answer in the wrong state"));
        m_current_local = description;
        m_pending_local.reset();
        m_signaling = SignalingState::Stable;
    }
    return {};
}

// A remote offer is refused while a local one is outstanding, and an answer needs that local
// offer. A refused description leaves both the state and m_remote as they were.
Result<void> FakePeer::set_remote_description(SessionDescription const& description)
{
    record(std::string("set_remote_description ") + std::string(sdp_type_text(description.type)));
    if (set_remote_error)
        return util::unexpected(*set_remote_error);
    std::lock_guard lock(m_mutex);
    if (description.type == SdpType::Offer) {
        if (m_signaling != SignalingState::Stable && m_signaling != SignalingState::HaveRemoteOffer)
            return util::unexpected(std::string("remote offer in the wrong state"));
        m_signaling = SignalingState::HaveRemoteOffer;
    } else {
        if (m_signaling != SignalingState::HaveLocalOffer)
            return util::unexpected(std::string("remote answer in the wrong state"));
        // The answer completes the exchange, so the offer that was pending becomes the current
        // local description.
        m_current_local = m_pending_local;
        m_pending_local.reset();
        m_signaling = SignalingState::Stable;
    }
    m_remote = description;
    return {};
}

std::optional<SessionDescription> FakePeer::local_description()
{
    record("local_description");
    std::lock_guard lock(m_mutex);
    // The pending offer wins over the current description, so during a renegotiation the caller
    // sees the offer it has just set.
    return m_pending_local ? m_pending_local : m_current_local;
}

SignalingState FakePeer::signaling_state()
{
    std::lock_guard lock(m_mutex);
    return m_closed ? SignalingState::Closed : m_signaling;
}

Result<void> FakePeer::add_ice_candidate(CandidateInit const& init)
{
    record("add_ice_candidate");
    if (candidate_error)
        return util::unexpected(*candidate_error);
    std::lock_guard lock(m_mutex);
    // Candidates are refused until a remote description was accepted, so the order of the engine's
    // calls matters here.
    if (!m_remote)
        return util::unexpected(std::string("no remote description"));
    m_candidates.push_back(init);
    return {};
}

Result<StatsReport> FakePeer::get_stats()
{
    record("get_stats");
    if (stats_error)
        return util::unexpected(*stats_error);
    std::lock_guard lock(m_mutex);
    return stats;
}

// Tears everything down once; a repeated call succeeds, records nothing and ignores close_error.
// It does not use record(), because the closed check and the log entry must happen under one lock
// for "close" to be listed a single time.
Result<void> FakePeer::close()
{
    std::vector<std::shared_ptr<FakeRemoteTrack>> tracks;
    if (on_operation && !closed())
        on_operation("close");
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return {};
        m_closed = true;
        m_operations.push_back("close");
        // Moved out so that the tracks are ended after the lock is released.
        tracks.swap(m_remote_tracks);
    }
    m_track->stop();
    // Dropping the sending end wakes every read_rtcp that waits on the shared receiver.
    m_close_tx.reset();
    for (auto& track : tracks)
        track->end();
    // Like a real stack, no handler runs after close; what they hold goes now.
    m_on_local_candidate = nullptr;
    m_on_ice_state = nullptr;
    m_on_pc_state = nullptr;
    m_on_remote_track = nullptr;
    m_on_fault = nullptr;
    // Reported last: even a close that is scripted to fail has released the readers and handlers.
    if (close_error)
        return util::unexpected(*close_error);
    return {};
}

Result<void> FakeStack::prepare()
{
    if (prepare_error)
        return util::unexpected(*prepare_error);
    return {};
}

Result<std::shared_ptr<PeerConnection>> FakeStack::create_peer_connection(Configuration const& config)
{
    if (create_error)
        return util::unexpected(*create_error);
    auto peer = std::make_shared<FakePeer>(config);
    // The script runs before the peer is listed and without the lock, so peer() called from inside
    // it still returns the previous one.
    if (script)
        script(*peer);
    std::lock_guard lock(m_mutex);
    // The stack keeps a reference, so a test can inspect a peer after the engine has let go of it.
    // The peer's destructor therefore cannot close it while the stack lives.
    m_made.push_back(peer);
    return std::shared_ptr<PeerConnection>(peer);
}

// Only the prefix decides; the rest of the text is not parsed. With the default prefix, "garbage
// v=0" is refused.
Result<SessionDescription> FakeStack::description_from_text(SdpType type, std::string sdp)
{
    if (sdp.starts_with(unreadable_prefix))
        return util::unexpected(std::string("unreadable SDP"));
    return SessionDescription { type, std::move(sdp) };
}

std::shared_ptr<FakePeer> FakeStack::peer() const
{
    std::lock_guard lock(m_mutex);
    return m_made.empty() ? nullptr : m_made.back();
}

}
