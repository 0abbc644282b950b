#pragma once

// The service's messages about rooms and the messages posted in them. Each
// struct holds its kind's fields in declaration order, which is also the
// order of the kind's array form; `tag` is the kind's name in "type".

#include "records/attachment.h"
#include "records/message_entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol::server {

// The answer to JoinRoom: the live session is now in this room.
struct RoomJoinSuccess {
    static constexpr std::string_view tag = "RoomJoinSuccess";
    std::int32_t room_id { 0 };
    bool is_private { false };
    friend bool operator==(RoomJoinSuccess const&, RoomJoinSuccess const&) = default;
};

// A request to join a room was refused; `reason` is meant for the user.
struct RoomJoinError {
    static constexpr std::string_view tag = "RoomJoinError";
    std::string reason;
    friend bool operator==(RoomJoinError const&, RoomJoinError const&) = default;
};

struct RoomLeft {
    static constexpr std::string_view tag = "RoomLeft";
    friend bool operator==(RoomLeft const&, RoomLeft const&) = default;
};

// The latest page of a room's messages. A none `room_id` stands for the
// joined room; `last_read` is an RFC 3339 text whose form the consumer checks.
struct RoomHistory {
    static constexpr std::string_view tag = "RoomHistory";
    std::optional<std::int32_t> room_id;
    std::vector<records::ChatEntry> messages;
    bool has_more { false };
    std::optional<std::string> last_read;
    friend bool operator==(RoomHistory const&, RoomHistory const&) = default;
};

// A new text message in the joined room; `id` is the sender's user key.
struct UserChat {
    static constexpr std::string_view tag = "UserChat";
    std::string id;
    std::string message_id;
    std::string message;
    std::optional<records::ReplyRef> reply_to;
    friend bool operator==(UserChat const&, UserChat const&) = default;
};

// A new message with attachments in the joined room.
struct UserFile {
    static constexpr std::string_view tag = "UserFile";
    std::string id;
    std::string message_id;
    std::vector<records::FileRef> files;
    std::string message;
    std::optional<records::ReplyRef> reply_to;
    friend bool operator==(UserFile const&, UserFile const&) = default;
};

// The complete set of reactions of a message now, not a change to it.
struct ReactionUpdate {
    static constexpr std::string_view tag = "ReactionUpdate";
    std::string message_id;
    std::vector<records::Reaction> reactions;
    friend bool operator==(ReactionUpdate const&, ReactionUpdate const&) = default;
};

struct MessageEdited {
    static constexpr std::string_view tag = "MessageEdited";
    std::string message_id;
    std::string message;
    friend bool operator==(MessageEdited const&, MessageEdited const&) = default;
};

struct MessageDeleted {
    static constexpr std::string_view tag = "MessageDeleted";
    std::string message_id;
    friend bool operator==(MessageDeleted const&, MessageDeleted const&) = default;
};

// The ids of the messages pinned in the joined room now.
struct PinsUpdated {
    static constexpr std::string_view tag = "PinsUpdated";
    std::vector<std::string> pins;
    friend bool operator==(PinsUpdated const&, PinsUpdated const&) = default;
};

// A new message was posted in a room.
struct RoomActivity {
    static constexpr std::string_view tag = "RoomActivity";
    std::int32_t room_id { 0 };
    friend bool operator==(RoomActivity const&, RoomActivity const&) = default;
};

// The user was added to a room; `by` is the adder's name as shown.
struct RoomInvited {
    static constexpr std::string_view tag = "RoomInvited";
    std::int32_t room_id { 0 };
    std::string name;
    std::string by;
    friend bool operator==(RoomInvited const&, RoomInvited const&) = default;
};

// A room's messages now count as read.
struct RoomRead {
    static constexpr std::string_view tag = "RoomRead";
    std::int32_t room_id { 0 };
    friend bool operator==(RoomRead const&, RoomRead const&) = default;
};

// The set of rooms, or what the room list shows of them, changed.
struct RoomsChanged {
    static constexpr std::string_view tag = "RoomsChanged";
    friend bool operator==(RoomsChanged const&, RoomsChanged const&) = default;
};

struct RoomDeleted {
    static constexpr std::string_view tag = "RoomDeleted";
    std::int32_t room_id { 0 };
    friend bool operator==(RoomDeleted const&, RoomDeleted const&) = default;
};

// A room's history was cleared.
struct RoomCleared {
    static constexpr std::string_view tag = "RoomCleared";
    std::int32_t room_id { 0 };
    friend bool operator==(RoomCleared const&, RoomCleared const&) = default;
};

struct RoomMembersChanged {
    static constexpr std::string_view tag = "RoomMembersChanged";
    std::int32_t room_id { 0 };
    friend bool operator==(RoomMembersChanged const&, RoomMembersChanged const&) = default;
};

}
