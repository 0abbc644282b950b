// The payload readers of the private-conversation kinds. The look-alike
// kinds differ in ways that both forms see: `id` has a default only in
// UserPrivateMessage; `files` stands before `message` in UserPrivateFile and
// after it in PrivateMessageSent; `ts` is optional text in the two received
// kinds and text with an empty default in the echo.

#include "protocol/payload_table.h"
#include "protocol/server_private.h"

namespace protocol::server {

// All three fields are required, so an object that lacks one makes stream_fields give up, and
// read_fields then words the error.
constexpr auto json_fields(json::Tag<PrivateMessageEdited>)
{
    return json::record("variant ServerMessage::PrivateMessageEdited",
        json::required("peer_id", &PrivateMessageEdited::peer_id),
        json::required("message_id", &PrivateMessageEdited::message_id),
        json::required("message", &PrivateMessageEdited::message));
}

constexpr auto json_fields(json::Tag<PrivateMessageDeleted>)
{
    return json::record("variant ServerMessage::PrivateMessageDeleted",
        json::required("peer_id", &PrivateMessageDeleted::peer_id),
        json::required("message_id", &PrivateMessageDeleted::message_id));
}

constexpr auto json_fields(json::Tag<UserPrivateMessage>)
{
    // Only `from` (bit 1) and `message` (bit 4) must be present, so an object with `seen` at 5 is
    // complete. In the array form `message` is the third element, so something must still stand in
    // the place of `id` before it.
    return json::record("variant ServerMessage::UserPrivateMessage",
        json::required("from", &UserPrivateMessage::from),
        json::field("id", &UserPrivateMessage::id),
        json::required("message", &UserPrivateMessage::message),
        json::field("ts", &UserPrivateMessage::ts),
        json::field("reply_to", &UserPrivateMessage::reply_to));
}

constexpr auto json_fields(json::Tag<UserPrivateFile>)
{
    // The required fields are at indexes 0, 1 and 3, so the smallest complete object has `seen` at
    // 1 + 2 + 8 = 11. Moving `files` would leave the object form as it is but change which array
    // element is read into which field.
    return json::record("variant ServerMessage::UserPrivateFile",
        json::required("from", &UserPrivateFile::from),
        json::required("id", &UserPrivateFile::id),
        json::field("files", &UserPrivateFile::files),
        json::required("message", &UserPrivateFile::message),
        json::field("ts", &UserPrivateFile::ts),
        json::field("reply_to", &UserPrivateFile::reply_to));
}

constexpr auto json_fields(json::Tag<PrivateReactionUpdate>)
{
    // A missing `reactions` is refused and not taken as "no reactions"; the key has to be there
    // even when there is nothing to list.
    return json::record("variant ServerMessage::PrivateReactionUpdate",
        json::required("peer_id", &PrivateReactionUpdate::peer_id),
        json::required("message_id", &PrivateReactionUpdate::message_id),
        json::required("reactions", &PrivateReactionUpdate::reactions));
}

constexpr auto json_fields(json::Tag<PrivateHistory>)
{
    // `can_send` and `has_more` may be left out. The straight road then never touches them, so
    // they keep the values that `message.emplace<Kind>()` gave them at the start.
    return json::record("variant ServerMessage::PrivateHistory",
        json::required("peer_id", &PrivateHistory::peer_id),
        json::required("messages", &PrivateHistory::messages),
        json::field("can_send", &PrivateHistory::can_send),
        json::field("has_more", &PrivateHistory::has_more));
}

constexpr auto json_fields(json::Tag<UnreadPrivateNotifications>)
{
    return json::record("variant ServerMessage::UnreadPrivateNotifications",
        json::required("unread", &UnreadPrivateNotifications::unread));
}

constexpr auto json_fields(json::Tag<RecentConversations>)
{
    return json::record("variant ServerMessage::RecentConversations",
        json::required("conversations", &RecentConversations::conversations));
}

constexpr auto json_fields(json::Tag<PrivateMessageSent>)
{
    // Here `message` has index 2 and `files` index 3, so the required bits are 1 + 2 + 4 = 7,
    // against 11 in UserPrivateFile. Don't copy one table over the other: in the array form the
    // third and fourth elements would trade places.
    return json::record("variant ServerMessage::PrivateMessageSent",
        json::required("to", &PrivateMessageSent::to),
        json::required("id", &PrivateMessageSent::id),
        json::required("message", &PrivateMessageSent::message),
        json::field("files", &PrivateMessageSent::files),
        json::field("ts", &PrivateMessageSent::ts),
        json::field("reply_to", &PrivateMessageSent::reply_to));
}

constexpr auto json_fields(json::Tag<PrivateRead>)
{
    return json::record("variant ServerMessage::PrivateRead",
        json::required("peer_id", &PrivateRead::peer_id));
}

}

namespace protocol::detail {

// Each line defines both roads for one kind. An explicit instantiation definition may appear only
// once in a program, so a kind belongs in the list of exactly one reading unit.
PROTOCOL_PAYLOAD_READERS(PrivateMessageEdited);
PROTOCOL_PAYLOAD_READERS(PrivateMessageDeleted);
PROTOCOL_PAYLOAD_READERS(UserPrivateMessage);
PROTOCOL_PAYLOAD_READERS(UserPrivateFile);
PROTOCOL_PAYLOAD_READERS(PrivateReactionUpdate);
PROTOCOL_PAYLOAD_READERS(PrivateHistory);
PROTOCOL_PAYLOAD_READERS(UnreadPrivateNotifications);
PROTOCOL_PAYLOAD_READERS(RecentConversations);
PROTOCOL_PAYLOAD_READERS(PrivateMessageSent);
PROTOCOL_PAYLOAD_READERS(PrivateRead);

}
