#pragma once

// Call diagnostics: every notable moment of a call goes to the log and, as a
// CallDiag message, to the service through the process-wide command sender.
// Fire and forget: never blocks, never fails, callable from any thread at
// any time, also before the network thread exists.

#include "json/json_value.h"
#include "records/ice_server.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace call {

// One info line "call {id}: {event} {data as compact JSON}" under the call
// target, then the message, unless no command sender has been registered
// yet. While no live session is connected the network thread discards it.
void diag(std::string_view call_id, std::string_view event, json::JsonValue data);

// The members every start report carries: "platform", "version", "model".
json::JsonValue diag_base();

// The scheme of an ICE URL: the text before the first ":" of the part before
// the first "?"; the whole of that part when it has no ":".
std::string_view ice_url_scheme(std::string_view url);

struct IceSchemeCounts {
    std::uint64_t stun { 0 };
    std::uint64_t turn { 0 };
    std::uint64_t turns { 0 };
    friend bool operator==(IceSchemeCounts const&, IceSchemeCounts const&) = default;
};

// URLs are counted, not servers; schemes compare exactly, so "STUN:" and
// unknown schemes count nowhere.
IceSchemeCounts ice_url_schemes(std::span<records::IceServer const> servers);

}
