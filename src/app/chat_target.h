#pragma once

// The open conversation: nothing (the home view), a room, or a private
// conversation with one peer. Stored targets (the unread marker, a pending
// jump, the new-messages count) are compared with the open one: the same
// kind and the same room id or peer key.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace app {

namespace chat_target {
struct None {
    friend bool operator==(None, None) = default;
};
struct Room {
    std::int32_t room_id { 0 };
    friend bool operator==(Room const&, Room const&) = default;
};
struct Private {
    std::string peer_key;
    friend bool operator==(Private const&, Private const&) = default;
};
}

struct ChatTarget {
    std::variant<chat_target::None, chat_target::Room, chat_target::Private> value;

    static ChatTarget none() { return {}; }
    static ChatTarget room(std::int32_t room_id) { return { chat_target::Room { room_id } }; }
    static ChatTarget private_chat(std::string peer_key) { return { chat_target::Private { std::move(peer_key) } }; }

    bool is_none() const { return std::holds_alternative<chat_target::None>(value); }
    std::optional<std::int32_t> room_id() const
    {
        if (auto const* room = std::get_if<chat_target::Room>(&value))
            return room->room_id;
        return std::nullopt;
    }
    // The peer's key of a private conversation, else null.
    std::string const* peer_key() const
    {
        if (auto const* peer = std::get_if<chat_target::Private>(&value))
            return &peer->peer_key;
        return nullptr;
    }

    friend bool operator==(ChatTarget const&, ChatTarget const&) = default;
};

}
