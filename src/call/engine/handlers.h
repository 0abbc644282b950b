#pragma once

// The pieces of the peer-connection handlers that tests read directly.

#include "call/engine/state.h"

namespace engine {

// {"network", "relay_protocol", "type"} of a candidate entry, or null.
json::JsonValue candidate_info(rtc::StatsReport const& report, std::string_view id);

// The "path" data: the first nominated pair, or {"pair": null}.
json::JsonValue path_json(rtc::StatsReport const& report);

void report_path(std::string const& call_id, std::weak_ptr<rtc::PeerConnection> const& weak,
    rtc::PeerConnectionState state, Diag const& diag);

}
