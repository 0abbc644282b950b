#pragma once

// The messages the client writes on the live session. Each kind is one plain
// struct whose members are its fields in the order they are written; the
// variant's alternatives stand in the order of the kinds' numbers, so
// ClientMessage::index() is the kind's number.

#include "json/error.h"
#include "json/json_value.h"
#include "util/expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace protocol::client {

// The first message of every live session: the signed-in user's name.
struct Join {
    std::string name;
};

// The heartbeat, answered by the service's Pong.
struct Ping { };

struct JoinRoom {
    std::int32_t room_id { 0 };
    std::optional<std::string> password;
};

struct LeaveRoom { };

// A text message to the joined room; reply_to is the id of the message
// answered.
struct Chat {
    std::string message;
    std::optional<std::string> reply_to;
};

// A message with attachments that were uploaded to the joined room before.
struct FileMessage {
    std::vector<std::int32_t> file_ids;
    std::optional<std::string> message;
    std::optional<std::string> reply_to;
};

struct Reaction {
    std::string message_id;
    std::string emoji;
};

struct EditMessage {
    std::string message_id;
    std::string message;
};

struct DeleteMessage {
    std::string message_id;
};

// `to` is the peer's user key.
struct EditPrivateMessage {
    std::string to;
    std::string message_id;
    std::string message;
};

struct DeletePrivateMessage {
    std::string to;
    std::string message_id;
};

// Pins the message, or unpins it when it is pinned already: the service
// toggles.
struct PinMessage {
    std::string message_id;
};

struct MuteUser {
    std::string target;
    bool muted { false };
};

// A private text message; `id` is the message id the client made, which the
// service echoes back so that the client's own copy is not added twice.
struct PrivateChat {
    std::string to;
    std::string message;
    std::optional<std::string> id;
    std::optional<std::string> reply_to;
};

struct PrivateFile {
    std::string to;
    std::vector<std::int32_t> file_ids;
    std::optional<std::string> message;
    std::optional<std::string> id;
    std::optional<std::string> reply_to;
};

struct PrivateReaction {
    std::string to;
    std::string message_id;
    std::string emoji;
};

struct GetPrivateHistory {
    std::string peer_id;
};

struct MarkPrivateRead {
    std::string peer_id;
};

// Whether the user is active. The client itself always leaves ttl_secs
// none; the field exists because the service reads it.
struct Presence {
    bool active { false };
    std::optional<std::uint32_t> ttl_secs;
};

struct CallInvite {
    std::string to;
    std::string call_id;
};

struct CallAccept {
    std::string call_id;
};

struct CallReject {
    std::string call_id;
};

struct CallHangup {
    std::string call_id;
};

// Call signalling as the call engine makes it: "offer" or "answer" with the
// session description under "sdp" in data, or "ice" with the candidate.
struct CallSignal {
    std::string call_id;
    std::string kind;
    json::JsonValue data;
};

// A diagnostic event of a call, reported to the service.
struct CallDiag {
    std::string call_id;
    std::string event;
    json::JsonValue data;
};

// Sent after the live session reconnects while a call is active.
struct CallResume {
    std::string call_id;
};

// The user is typing: to the peer with key `to`, or in the joined room when
// `to` is none. Unlike every other optional field, a none `to` is left out
// of the written text instead of being written as null.
struct Typing {
    std::optional<std::string> to;
};

}

namespace protocol {

using ClientMessage = std::variant<
    client::Join,
    client::Ping,
    client::JoinRoom,
    client::LeaveRoom,
    client::Chat,
    client::FileMessage,
    client::Reaction,
    client::EditMessage,
    client::DeleteMessage,
    client::EditPrivateMessage,
    client::DeletePrivateMessage,
    client::PinMessage,
    client::MuteUser,
    client::PrivateChat,
    client::PrivateFile,
    client::PrivateReaction,
    client::GetPrivateHistory,
    client::MarkPrivateRead,
    client::Presence,
    client::CallInvite,
    client::CallAccept,
    client::CallReject,
    client::CallHangup,
    client::CallSignal,
    client::CallDiag,
    client::CallResume,
    client::Typing>;

inline constexpr std::size_t client_kind_count = std::variant_size_v<ClientMessage>;
static_assert(client_kind_count == 27);

// The kind's name as it stands in the "type" member ("Join", "Ping", ...).
std::string_view kind_name(ClientMessage const& message);

// Appends the message to `out` as one compact JSON object: "type" with the
// kind's name first, then the fields in declaration order, an absent
// optional written as null (except Typing's `to`, which is left out). No
// whitespace, no line break. Every ClientMessage can be written; the error
// exists for the general case, and a caller treats it as a failed send.
util::Expected<void, json::Error> serialize(ClientMessage const& message, std::string& out);

// The same into a fresh string that starts with room for 128 bytes, the
// size of most messages.
util::Expected<std::string, json::Error> serialize(ClientMessage const& message);

}
