#pragma once

// The small peer-connection interface the call engine is written against.
// Two implementations: the webrtcbin adapter (webrtcbin_stack.h) and the
// scripted fake (fake_peer.h).
//
// Every operation blocks its caller until the stack has answered and never
// longer than the implementation's time limit, so a stack that stops
// answering cannot hold a call (and its microphone) open. Errors are the
// stack's texts.
//
// Event callbacks run on a thread of the implementation that is allowed to
// call back into the peer connection (for example for statistics); they must
// not wait on the engine.

#include "call/rtc/types.h"
#include "util/expected.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace rtc {

template<typename T>
using Result = util::Expected<T, std::string>;

// The outgoing audio track, fed with encoded frames. Safe from any thread.
class LocalTrack {
public:
    virtual ~LocalTrack() = default;
    virtual Result<void> write_sample(std::span<std::uint8_t const> payload, std::chrono::microseconds duration) = 0;
};

// The sending side of the local track, from which RTCP could be read.
class RtpSender {
public:
    virtual ~RtpSender() = default;
    // Waits for RTCP and returns the bytes read; fails for good once the
    // sender has stopped (the peer connection was closed).
    virtual Result<std::size_t> read_rtcp(std::span<std::uint8_t> buffer) = 0;
};

// The peer's audio track.
class RemoteTrack {
public:
    virtual ~RemoteTrack() = default;
    virtual CodecParameters codec() const = 0;
    // Waits for the next RTP packet, copies its payload into `buffer` and
    // returns the payload's length. Fails for good once the receiver has
    // stopped (the peer connection was closed).
    virtual Result<std::size_t> read_payload(std::span<std::uint8_t> buffer) = 0;
};

struct AddedTrack {
    std::shared_ptr<LocalTrack> track;
    std::shared_ptr<RtpSender> sender;
};

class PeerConnection {
public:
    virtual ~PeerConnection() = default;

    virtual Result<AddedTrack> add_track(TrackOptions const&) = 0;

    // Handlers; set once, before negotiation starts. None of them is called
    // after close() has returned, and close() releases them with what they
    // hold.
    virtual void on_local_candidate(std::function<void(std::optional<LocalCandidate>)>) = 0;
    virtual void on_ice_state(std::function<void(IceConnectionState)>) = 0;
    virtual void on_pc_state(std::function<void(PeerConnectionState)>) = 0;
    virtual void on_remote_track(std::function<void(std::shared_ptr<RemoteTrack>)>) = 0;
    // The connection was refused after it came up (the peer's DTLS
    // certificate does not match its description). The peer connection is
    // closed already; the call should end with the text.
    virtual void on_fault(std::function<void(std::string)>) = 0;

    virtual Result<SessionDescription> create_offer(OfferOptions const&) = 0;
    virtual Result<SessionDescription> create_answer() = 0;
    virtual Result<void> set_local_description(SessionDescription const&) = 0;
    virtual Result<void> set_remote_description(SessionDescription const&) = 0;
    // The pending local description if there is one, else the current one.
    virtual std::optional<SessionDescription> local_description() = 0;
    virtual SignalingState signaling_state() = 0;
    virtual Result<void> add_ice_candidate(CandidateInit const&) = 0;
    virtual Result<StatsReport> get_stats() = 0;
    virtual Result<void> close() = 0;
};

class Stack {
public:
    virtual ~Stack() = default;
    // What the stack needs before any peer connection can be made (its
    // codecs and RTP/RTCP stages); the stack's text when something is
    // missing.
    virtual Result<void> prepare() = 0;
    virtual Result<std::shared_ptr<PeerConnection>> create_peer_connection(Configuration const&) = 0;
    // Reads an SDP text; fails with the parser's text.
    virtual Result<SessionDescription> description_from_text(SdpType, std::string sdp) = 0;
};

}
