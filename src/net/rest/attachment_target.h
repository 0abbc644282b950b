#pragma once

// Where a send of attachments goes: a room, or the private conversation with
// one peer. It travels with the request and comes back with its result, so
// that sends to different conversations that overlap never get mixed up.

#include <cstdint>
#include <string>
#include <variant>

namespace net {

struct RoomTarget {
    std::int32_t room_id { 0 };

    friend bool operator==(RoomTarget const&, RoomTarget const&) = default;
};

struct PeerTarget {
    // The peer's user key ("db-{}" for an account, else a guest's name).
    std::string user_key;

    friend bool operator==(PeerTarget const&, PeerTarget const&) = default;
};

using AttachmentTarget = std::variant<RoomTarget, PeerTarget>;

}
