#pragma once

// The App's one voice call and its phase.

#include "app/call_facade.h"
#include "app/clock.h"
#include "records/ice_server.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class CallPhase : std::uint8_t {
    Calling = 0,
    Ringing = 1,
    Connecting = 2,
    Connected = 3,
    Interrupted = 4,
};

// Dropping it drops the ringer and the engine handle, which stops every
// sound and the engine.
struct ActiveCall {
    std::unique_ptr<CallHandle> handle;
    std::string call_id;
    std::string peer_key;
    std::string peer_name;
    std::optional<std::string> peer_photo;
    std::optional<Instant> connected_at;
    std::unique_ptr<ToneOutput> ringer;
    bool outgoing { false };
    bool muted { false };
    bool speaker { false };
    bool accepted { false };
    CallPhase phase { CallPhase::Calling };
};

struct HeldIceServers {
    std::vector<records::IceServer> servers;
    Instant fetched_at;

    friend bool operator==(HeldIceServers const&, HeldIceServers const&) = default;
};

}
