#pragma once

// The vocabulary of the peer-connection interface: states, descriptions,
// candidates and the few statistics the engine reads. The state texts are the
// W3C ones, so they can go to the service as they are.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtc {

enum class IceConnectionState : std::uint8_t {
    Unspecified,
    New,
    Checking,
    Connected,
    Completed,
    Disconnected,
    Failed,
    Closed,
};

enum class PeerConnectionState : std::uint8_t {
    Unspecified,
    New,
    Connecting,
    Connected,
    Disconnected,
    Failed,
    Closed,
};

enum class SignalingState : std::uint8_t {
    Stable,
    HaveLocalOffer,
    HaveRemoteOffer,
    Closed,
    Other,
};

std::string_view state_text(IceConnectionState);
std::string_view state_text(PeerConnectionState);

enum class SdpType : std::uint8_t {
    Offer,
    Answer,
};

std::string_view sdp_type_text(SdpType);

struct SessionDescription {
    SdpType type { SdpType::Offer };
    std::string sdp;
};

// The W3C RTCIceCandidateInit.
struct CandidateInit {
    std::string candidate;
    std::optional<std::string> sdp_mid;
    std::optional<std::uint16_t> sdp_mline_index;
    std::optional<std::string> username_fragment;

    friend bool operator==(CandidateInit const&, CandidateInit const&) = default;
};

enum class CandidateType : std::uint8_t {
    Unspecified,
    Host,
    Srflx,
    Prflx,
    Relay,
};

// The type token of a candidate line ("host", "srflx", ...); Unspecified for
// anything else.
CandidateType candidate_type_from_token(std::string_view);

// One gathered local candidate. `init` is none when the stack could not
// render it.
struct LocalCandidate {
    CandidateType type { CandidateType::Unspecified };
    std::optional<CandidateInit> init;
};

enum class NetworkType : std::uint8_t {
    Unspecified,
    Udp4,
    Udp6,
    Tcp4,
    Tcp6,
};

struct CandidateStats {
    std::string id;
    bool local { true };
    CandidateType type { CandidateType::Unspecified };
    NetworkType network { NetworkType::Unspecified };
    std::string relay_protocol;
};

struct CandidatePairStats {
    std::string id;
    std::string local_candidate_id;
    std::string remote_candidate_id;
    bool nominated { false };
    // Seconds; 0 before the first measurement.
    double current_round_trip_time { 0.0 };
};

// Entries of other kinds are kept by id only, so a lookup can tell "not a
// candidate" from "missing".
struct StatsReport {
    std::vector<CandidatePairStats> pairs;
    std::vector<CandidateStats> candidates;
    std::vector<std::string> other_ids;
};

struct OfferOptions {
    bool ice_restart { false };
};

struct CodecParameters {
    std::string mime_type;
    std::uint16_t channels { 0 };
};

// What the local audio track is made of; the engine fixes every field.
struct TrackOptions {
    std::string mime_type;
    std::uint32_t clock_rate { 48000 };
    std::uint16_t channels { 1 };
    std::string fmtp;
    std::string track_id;
    std::string stream_id;
};

struct IceServerConfig {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
};

struct Configuration {
    std::vector<IceServerConfig> ice_servers;
};

}
