#pragma once

// The grammar of an ICE candidate attribute (RFC 8839 section 5.1), checked
// before a remote candidate reaches webrtcbin, which only logs what it cannot
// read. The refusal text says which field is wrong.

#include "call/rtc/types.h"
#include "util/expected.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rtc {

struct CandidateLine {
    std::string foundation;
    std::uint16_t component { 0 };
    std::string transport; // as written, for example "udp" or "TCP"
    std::uint32_t priority { 0 };
    std::string address;
    std::uint16_t port { 0 };
    std::string type; // "host", "srflx", "prflx", "relay" or another token
};

// `text` is the W3C form: "candidate:" and the attribute value.
util::Expected<CandidateLine, std::string> parse_candidate_line(std::string_view text);

}
