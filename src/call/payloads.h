#pragma once

// The payloads of call signals: what this client writes for "offer",
// "answer" and "ice", and how it reads what the peer sent. Objects are
// JsonValues, so they are written compactly with their members in key
// order: "sdp" before "type"; "candidate", "sdpMLineIndex", "sdpMid",
// "usernameFragment".

#include "json/json_value.h"
#include "util/expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace call {

inline constexpr std::string_view offer_kind = "offer";
inline constexpr std::string_view answer_kind = "answer";
inline constexpr std::string_view ice_kind = "ice";

// {"sdp": the SDP text, "type": the kind} for "offer" or "answer".
json::JsonValue description_payload(std::string_view kind, std::string sdp);

// One gathered local candidate ("candidate:" and the attribute) with the
// m-line index 0, an empty mid and no username fragment.
json::JsonValue candidate_payload(std::string candidate);

// The SDP text of a received description: data["sdp"] when data is an
// object and that member a string. The payload's own "type" is not read;
// the signal's kind decides.
std::optional<std::string> read_description_sdp(json::JsonValue const& data);

// A received candidate as the WebRTC stack's add-candidate takes it.
struct CandidateInit {
    std::string candidate;
    std::optional<std::string> sdp_mid;
    std::optional<std::uint16_t> sdp_mline_index;
    std::optional<std::string> username_fragment;
    friend bool operator==(CandidateInit const&, CandidateInit const&) = default;
};

// Reads the peer's candidate value: an object with a string "candidate" and
// the three optional members (absent or null meaning none; other members
// skipped), or an array of exactly four elements in the order candidate,
// sdpMid, sdpMLineIndex, usernameFragment. The m-line index must be a
// whole number from 0 to 65535 written without fraction or exponent. Any
// other value is an error, whose text says what was wrong.
//
// A key given twice cannot be seen here: the message reader keeps the last
// member of a repeated key.
util::Expected<CandidateInit, std::string> read_candidate(json::JsonValue const& value);

}
