// The payload readers of the task kinds. Every field is required.

#include "protocol/payload_table.h"
#include "protocol/server_tasks.h"

namespace protocol::server {

constexpr auto json_fields(json::Tag<TaskListPosted>)
{
    // `entry` needs a type that stream_member can read, through a text codec or a field table;
    // with neither, its static_assert stops the build at the instantiation below.
    return json::record("variant ServerMessage::TaskListPosted",
        json::required("room_id", &TaskListPosted::room_id),
        json::required("entry", &TaskListPosted::entry));
}

constexpr auto json_fields(json::Tag<TaskListChanged>)
{
    return json::record("variant ServerMessage::TaskListChanged",
        json::required("room_id", &TaskListChanged::room_id),
        json::required("list", &TaskListChanged::list));
}

constexpr auto json_fields(json::Tag<TaskListDeleted>)
{
    // A deletion names the list by `list_id`, where TaskListChanged holds a `list`. The keys are
    // not interchangeable: `list` here would be an unknown member, and `list_id` would count as
    // missing.
    return json::record("variant ServerMessage::TaskListDeleted",
        json::required("room_id", &TaskListDeleted::room_id),
        json::required("list_id", &TaskListDeleted::list_id));
}

constexpr auto json_fields(json::Tag<TaskCommentAdded>)
{
    return json::record("variant ServerMessage::TaskCommentAdded",
        json::required("room_id", &TaskCommentAdded::room_id),
        json::required("comment", &TaskCommentAdded::comment));
}

constexpr auto json_fields(json::Tag<TaskCommentDeleted>)
{
    // Both ids are required besides the room, so `seen` must reach 1 + 2 + 4 = 7. In the array
    // form `item_id` comes before `comment_id`.
    return json::record("variant ServerMessage::TaskCommentDeleted",
        json::required("room_id", &TaskCommentDeleted::room_id),
        json::required("item_id", &TaskCommentDeleted::item_id),
        json::required("comment_id", &TaskCommentDeleted::comment_id));
}

constexpr auto json_fields(json::Tag<TaskNotice>)
{
    return json::record("variant ServerMessage::TaskNotice",
        json::required("room_id", &TaskNotice::room_id),
        json::required("body", &TaskNotice::body));
}

}

namespace protocol::detail {

// The macro puts `server::` before the name, so the bare kind is written here.
PROTOCOL_PAYLOAD_READERS(TaskListPosted);
PROTOCOL_PAYLOAD_READERS(TaskListChanged);
PROTOCOL_PAYLOAD_READERS(TaskListDeleted);
PROTOCOL_PAYLOAD_READERS(TaskCommentAdded);
PROTOCOL_PAYLOAD_READERS(TaskCommentDeleted);
PROTOCOL_PAYLOAD_READERS(TaskNotice);

}
