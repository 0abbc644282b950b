// The payload readers of the room and room-message kinds.

#include "protocol/payload_table.h"
#include "protocol/server_room.h"

namespace protocol::server {

// `is_private` has no fallback: a frame without it is refused, so a missing flag can't pass for a
// public room.
constexpr auto json_fields(json::Tag<RoomJoinSuccess>)
{
    return json::record("variant ServerMessage::RoomJoinSuccess",
        json::required("room_id", &RoomJoinSuccess::room_id),
        json::required("is_private", &RoomJoinSuccess::is_private));
}

constexpr auto json_fields(json::Tag<RoomJoinError>)
{
    return json::record("variant ServerMessage::RoomJoinError",
        json::required("reason", &RoomJoinError::reason));
}

constexpr auto json_fields(json::Tag<RoomHistory>)
{
    // Only `messages` is required, though it stands second. For an object holding just that key,
    // the hint expects `room_id` and misses, the key search gives index 1, and `seen` ends at 2,
    // which is complete. In the array form the first element is still `room_id`, so `messages`
    // can't move up into its place.
    return json::record("variant ServerMessage::RoomHistory",
        json::field("room_id", &RoomHistory::room_id),
        json::required("messages", &RoomHistory::messages),
        json::field("has_more", &RoomHistory::has_more),
        json::field("last_read", &RoomHistory::last_read));
}

constexpr auto json_fields(json::Tag<UserChat>)
{
    // `id` and `message_id` are separate fields and both are required. Their order matters in the
    // array form, where the position alone tells them apart. With `message` the required bits make
    // 7; `reply_to` would add 8.
    return json::record("variant ServerMessage::UserChat",
        json::required("id", &UserChat::id),
        json::required("message_id", &UserChat::message_id),
        json::required("message", &UserChat::message),
        json::field("reply_to", &UserChat::reply_to));
}

constexpr auto json_fields(json::Tag<UserFile>)
{
    // `files` stands between `message_id` and `message`, so `message` is the fourth array element
    // here but the third in UserChat. The required bits are 1 + 2 + 8 = 11, and an object without
    // `files` is still complete.
    return json::record("variant ServerMessage::UserFile",
        json::required("id", &UserFile::id),
        json::required("message_id", &UserFile::message_id),
        json::field("files", &UserFile::files),
        json::required("message", &UserFile::message),
        json::field("reply_to", &UserFile::reply_to));
}

constexpr auto json_fields(json::Tag<ReactionUpdate>)
{
    return json::record("variant ServerMessage::ReactionUpdate",
        json::required("message_id", &ReactionUpdate::message_id),
        json::required("reactions", &ReactionUpdate::reactions));
}

constexpr auto json_fields(json::Tag<MessageEdited>)
{
    // The new text is required, but only the key's presence is checked here; the table sets no
    // rule on what the text holds.
    return json::record("variant ServerMessage::MessageEdited",
        json::required("message_id", &MessageEdited::message_id),
        json::required("message", &MessageEdited::message));
}

constexpr auto json_fields(json::Tag<MessageDeleted>)
{
    return json::record("variant ServerMessage::MessageDeleted",
        json::required("message_id", &MessageDeleted::message_id));
}

constexpr auto json_fields(json::Tag<PinsUpdated>)
{
    return json::record("variant ServerMessage::PinsUpdated",
        json::required("pins", &PinsUpdated::pins));
}

constexpr auto json_fields(json::Tag<RoomActivity>)
{
    return json::record("variant ServerMessage::RoomActivity",
        json::required("room_id", &RoomActivity::room_id));
}

constexpr auto json_fields(json::Tag<RoomInvited>)
{
    // A repeated key, such as two `name` members, finds its bit already set in `seen`. The
    // straight road then gives up before reading the second value, and the buffered road decides.
    return json::record("variant ServerMessage::RoomInvited",
        json::required("room_id", &RoomInvited::room_id),
        json::required("name", &RoomInvited::name),
        json::required("by", &RoomInvited::by));
}

constexpr auto json_fields(json::Tag<RoomRead>)
{
    return json::record("variant ServerMessage::RoomRead",
        json::required("room_id", &RoomRead::room_id));
}

constexpr auto json_fields(json::Tag<RoomDeleted>)
{
    return json::record("variant ServerMessage::RoomDeleted",
        json::required("room_id", &RoomDeleted::room_id));
}

constexpr auto json_fields(json::Tag<RoomCleared>)
{
    return json::record("variant ServerMessage::RoomCleared",
        json::required("room_id", &RoomCleared::room_id));
}

constexpr auto json_fields(json::Tag<RoomMembersChanged>)
{
    // Only the room's id is read. On the straight road any other member, such as a list of
    // members, would be skipped by `skip_value` and not kept.
    return json::record("variant ServerMessage::RoomMembersChanged",
        json::required("room_id", &RoomMembersChanged::room_id));
}

}

namespace protocol::detail {

// The macro leaves off the final semicolon, so the one written here ends its second instantiation.
PROTOCOL_PAYLOAD_READERS(RoomJoinSuccess);
PROTOCOL_PAYLOAD_READERS(RoomJoinError);
PROTOCOL_PAYLOAD_READERS(RoomHistory);
PROTOCOL_PAYLOAD_READERS(UserChat);
PROTOCOL_PAYLOAD_READERS(UserFile);
PROTOCOL_PAYLOAD_READERS(ReactionUpdate);
PROTOCOL_PAYLOAD_READERS(MessageEdited);
PROTOCOL_PAYLOAD_READERS(MessageDeleted);
PROTOCOL_PAYLOAD_READERS(PinsUpdated);
PROTOCOL_PAYLOAD_READERS(RoomActivity);
PROTOCOL_PAYLOAD_READERS(RoomInvited);
PROTOCOL_PAYLOAD_READERS(RoomRead);
PROTOCOL_PAYLOAD_READERS(RoomDeleted);
PROTOCOL_PAYLOAD_READERS(RoomCleared);
PROTOCOL_PAYLOAD_READERS(RoomMembersChanged);

}
