/*
 * Translates between the enums and their texts: connection states and description types to the
 * words sent out, and a candidate's type token back to its enum value. The functions are pure
 * lookups, and the returned views point at string literals, so they stay valid.
 */
#include "call/rtc/types.h"

namespace rtc {

std::string_view state_text(IceConnectionState state)
{
    switch (state) {
    case IceConnectionState::Unspecified: return "Unspecified";
    case IceConnectionState::New: return "new";
    case IceConnectionState::Checking: return "checking";
    case IceConnectionState::Connected: return "connected";
    case IceConnectionState::Completed: return "completed";
    case IceConnectionState::Disconnected: return "disconnected";
    case IceConnectionState::Failed: return "failed";
    case IceConnectionState::Closed: return "closed";
    }
    // Reached for a value outside the enum; the switch has no default, so a compiler can warn when
    // a new state lacks a text.
    return "Unspecified";
}

std::string_view state_text(PeerConnectionState state)
{
    switch (state) {
    case PeerConnectionState::Unspecified: return "Unspecified";
    case PeerConnectionState::New: return "new";
    case PeerConnectionState::Connecting: return "connecting";
    case PeerConnectionState::Connected: return "connected";
    case PeerConnectionState::Disconnected: return "disconnected";
    case PeerConnectionState::Failed: return "failed";
    case PeerConnectionState::Closed: return "closed";
    }
    return "Unspecified";
}

std::string_view sdp_type_text(SdpType type)
{
    return type == SdpType::Offer ? "offer" : "answer";
}

// Matches exactly, case included: "host" is known, "HOST" gives Unspecified.
CandidateType candidate_type_from_token(std::string_view token)
{
    if (token == "host")
        return CandidateType::Host;
    if (token == "srflx")
        return CandidateType::Srflx;
    if (token == "prflx")
        return CandidateType::Prflx;
    if (token == "relay")
        return CandidateType::Relay;
    return CandidateType::Unspecified;
}

}
