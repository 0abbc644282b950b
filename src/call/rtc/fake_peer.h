#pragma once

// A scripted peer connection for the engine's tests: every operation can be
// made to fail, events are raised by the test (on the test's thread, through
// the handlers the engine registered), and everything the engine did is
// recorded. The signaling state follows the W3C rules, so an answer without
// an outstanding offer is refused like a real stack refuses it.

#include "call/rtc/peer_connection.h"
#include "util/channel.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rtc {

class FakePeer;

class FakeLocalTrack final : public LocalTrack {
public:
    Result<void> write_sample(std::span<std::uint8_t const> payload, std::chrono::microseconds duration) override;

    struct Written {
        std::vector<std::uint8_t> payload;
        std::chrono::microseconds duration;
    };
    std::vector<Written> written() const;
    // The next `count` writes fail with `error`.
    void fail_writes(std::size_t count, std::string error);
    // Writes fail from now on, as on a closed peer connection.
    void stop();

private:
    mutable std::mutex m_mutex;
    std::vector<Written> m_written;
    std::size_t m_failures { 0 };
    std::string m_error;
    bool m_stopped { false };
};

// Reads RTCP until the peer connection closes.
class FakeRtpSender final : public RtpSender {
public:
    explicit FakeRtpSender(std::shared_ptr<util::Receiver<int>> closed)
        : m_closed(std::move(closed))
    {
    }
    Result<std::size_t> read_rtcp(std::span<std::uint8_t> buffer) override;

private:
    std::shared_ptr<util::Receiver<int>> m_closed;
};

// The peer's track; the test feeds payloads, closing ends the reads.
class FakeRemoteTrack final : public RemoteTrack {
public:
    explicit FakeRemoteTrack(CodecParameters codec);
    CodecParameters codec() const override { return m_codec; }
    Result<std::size_t> read_payload(std::span<std::uint8_t> buffer) override;

    void feed(std::vector<std::uint8_t> payload) { m_tx.send(std::move(payload)); }
    // Reads fail from now on, once what was fed has been read.
    void end() { m_tx.close(); }

private:
    CodecParameters m_codec;
    util::Sender<std::vector<std::uint8_t>> m_tx;
    util::Receiver<std::vector<std::uint8_t>> m_rx;
    std::mutex m_mutex;
};

class FakePeer final : public PeerConnection {
public:
    explicit FakePeer(Configuration config);
    ~FakePeer() override;

    // --- Script: failures and answers.
    std::optional<std::string> add_track_error;
    std::optional<std::string> offer_error;
    std::optional<std::string> answer_error;
    std::optional<std::string> set_local_error;
    std::optional<std::string> set_remote_error;
    std::optional<std::string> candidate_error;
    std::optional<std::string> stats_error;
    std::optional<std::string> close_error;
    StatsReport stats;
    // Called at the start of every operation with its name ("create_offer",
    // "set_remote_description", ...); a test advances its clock here to make
    // an operation take time.
    std::function<void(std::string_view)> on_operation;

    // --- Events, raised through the engine's handlers.
    void emit_local_candidate(std::optional<LocalCandidate>);
    void emit_ice_state(IceConnectionState);
    void emit_pc_state(PeerConnectionState);
    std::shared_ptr<FakeRemoteTrack> emit_remote_track(CodecParameters codec = { "audio/opus", 2 });
    void emit_fault(std::string);

    // --- Records.
    Configuration const& configuration() const { return m_config; }
    std::vector<std::string> operations() const;
    std::vector<CandidateInit> added_candidates() const;
    std::optional<SessionDescription> remote_description() const;
    std::shared_ptr<FakeLocalTrack> local_track() const { return m_track; }
    bool closed() const;
    std::size_t offers_made() const;

    // --- PeerConnection.
    Result<AddedTrack> add_track(TrackOptions const&) override;
    void on_local_candidate(std::function<void(std::optional<LocalCandidate>)>) override;
    void on_ice_state(std::function<void(IceConnectionState)>) override;
    void on_pc_state(std::function<void(PeerConnectionState)>) override;
    void on_remote_track(std::function<void(std::shared_ptr<RemoteTrack>)>) override;
    void on_fault(std::function<void(std::string)>) override;
    Result<SessionDescription> create_offer(OfferOptions const&) override;
    Result<SessionDescription> create_answer() override;
    Result<void> set_local_description(SessionDescription const&) override;
    Result<void> set_remote_description(SessionDescription const&) override;
    std::optional<SessionDescription> local_description() override;
    SignalingState signaling_state() override;
    Result<void> add_ice_candidate(CandidateInit const&) override;
    Result<StatsReport> get_stats() override;
    Result<void> close() override;

    TrackOptions track_options;

private:
    void record(std::string operation);

    Configuration m_config;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_operations;
    std::vector<CandidateInit> m_candidates;
    std::optional<SessionDescription> m_pending_local;
    std::optional<SessionDescription> m_current_local;
    std::optional<SessionDescription> m_remote;
    SignalingState m_signaling { SignalingState::Stable };
    std::size_t m_offers { 0 };
    bool m_closed { false };
    std::shared_ptr<FakeLocalTrack> m_track;
    util::Sender<int> m_close_tx;
    std::shared_ptr<util::Receiver<int>> m_close_rx;
    std::vector<std::shared_ptr<FakeRemoteTrack>> m_remote_tracks;

    std::function<void(std::optional<LocalCandidate>)> m_on_local_candidate;
    std::function<void(IceConnectionState)> m_on_ice_state;
    std::function<void(PeerConnectionState)> m_on_pc_state;
    std::function<void(std::shared_ptr<RemoteTrack>)> m_on_remote_track;
    std::function<void(std::string)> m_on_fault;
};

class FakeStack final : public Stack {
public:
    std::optional<std::string> prepare_error;
    std::optional<std::string> create_error;
    // SDP texts that start with this are refused as unreadable.
    std::string unreadable_prefix { "garbage" };
    // Applied to each new peer connection before the engine sees it.
    std::function<void(FakePeer&)> script;

    Result<void> prepare() override;
    Result<std::shared_ptr<PeerConnection>> create_peer_connection(Configuration const&) override;
    Result<SessionDescription> description_from_text(SdpType, std::string sdp) override;

    // The peer connection made last, if any.
    std::shared_ptr<FakePeer> peer() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakePeer>> m_made;
};

}
