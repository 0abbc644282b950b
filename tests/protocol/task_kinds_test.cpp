// The task kinds. Every field is required, and embedded lists, comments and
// room messages fail the frame with their own errors.

#include "frames.h"
#include "sample_records.h"

#include <gtest/gtest.h>

using namespace protocol;
using namespace protocol::testing;

TEST(TaskKinds, Payloads)
{
    // Has no items and none of the other optional parts, so it stands for a list object that
    // carries the three required keys and nothing more.
    records::TaskList list { .id = 1, .room_id = 3, .title = "Release" };
    // The expected value of the array-form row below. There the list's items come seventh, after
    // two nulls and an empty text that must equal the defaults left unnamed here, and the item
    // itself is the nested array [10,1,"tag","done"].
    records::TaskList list_with_item { .id = 1, .room_id = 3, .title = "Release", .items = { records::TaskItem { .id = 10, .list_id = 1, .text = "tag", .status = "done" } } };
    records::TaskComment comment { .id = 7, .item_id = 10, .kind = "comment" };
    // The first frame is glued together around chat_json, and chat_entry() is the value that text
    // must read as, so the two have to be changed together. In the TaskCommentDeleted array the
    // order is room, item, comment. The ids 3, 10 and 7 all differ, so swapped members would show.
    expect_reads({
        { "TaskListPosted with an extra key", R"({"type":"TaskListPosted","room_id":3,"entry":)" + chat_json + R"(,"extra":[1]})", server::TaskListPosted { 3, chat_entry() } },
        { "TaskListChanged", R"({"type":"TaskListChanged","room_id":3,"list":{"id":1,"room_id":3,"title":"Release"}})", server::TaskListChanged { 3, list } },
        { "TaskListChanged with items", R"(["TaskListChanged",3,[1,3,"Release",null,null,"",[[10,1,"tag","done"]]]])", server::TaskListChanged { 3, list_with_item } },
        { "TaskListDeleted", R"({"type":"TaskListDeleted","room_id":3,"list_id":1})", server::TaskListDeleted { 3, 1 } },
        { "TaskCommentAdded", R"({"type":"TaskCommentAdded","room_id":3,"comment":{"id":7,"item_id":10,"kind":"comment"}})", server::TaskCommentAdded { 3, comment } },
        { "TaskCommentDeleted", R"(["TaskCommentDeleted",3,10,7])", server::TaskCommentDeleted { 3, 10, 7 } },
        { "TaskNotice with an empty body", R"({"type":"TaskNotice","room_id":3,"body":""})", server::TaskNotice { 3, "" } },
        { "TaskNotice in array form", R"(["TaskNotice",3,"Ann finished a task"])", server::TaskNotice { 3, "Ann finished a task" } },
    });
    // Missing fields are reported in declared order, so with both keys gone the error names
    // `room_id`. A repeated key is found while the object is still being read, before absent keys
    // are looked for, so the duplicate wins although `list_id` is missing too. 2147483648 is one
    // past the i32 maximum and fails as an invalid value, whereas 1.5 and "1" fail by type. Errors
    // inside a list, item or comment come up unchanged, with no hint of the enclosing field. The
    // comment array has five elements and fails at index 5, where the required kind belongs.
    expect_fails({
        { "TaskCommentDeleted without item_id", R"({"type":"TaskCommentDeleted","room_id":3,"comment_id":7})", "missing field `item_id`" },
        { "TaskListDeleted, neither key", R"({"type":"TaskListDeleted"})", "missing field `room_id`" },
        { "TaskListDeleted, id as text", R"({"type":"TaskListDeleted","room_id":3,"list_id":"1"})", R"(invalid type: string "1", expected i32)" },
        { "TaskListDeleted, id with a fraction", R"({"type":"TaskListDeleted","room_id":3,"list_id":1.5})", "invalid type: floating point `1.5`, expected i32" },
        { "TaskListDeleted, id too large", R"({"type":"TaskListDeleted","room_id":3,"list_id":2147483648})", "invalid value: integer `2147483648`, expected i32" },
        { "TaskNotice, body null", R"({"type":"TaskNotice","room_id":3,"body":null})", "invalid type: null, expected a string" },
        { "TaskNotice, room only", R"(["TaskNotice",3])", "invalid length 1, expected struct variant ServerMessage::TaskNotice with 2 elements" },
        { "TaskListDeleted, one element too many", R"(["TaskListDeleted",3,1,2])", "invalid length 3, expected 2 elements in sequence" },
        { "duplicate before missing", R"({"type":"TaskListDeleted","room_id":3,"room_id":3})", "duplicate field `room_id`" },
        { "TaskListChanged, list without title", R"({"type":"TaskListChanged","room_id":3,"list":{"id":1,"room_id":3}})", "missing field `title`" },
        { "TaskListChanged, an item without text", R"({"type":"TaskListChanged","room_id":3,"list":{"id":1,"room_id":3,"title":"T","items":[{"id":1,"list_id":1,"status":"open"}]}})", "missing field `text`" },
        { "TaskCommentAdded, comment array without kind", R"({"type":"TaskCommentAdded","room_id":3,"comment":[7,10,null,null,"body"]})", "invalid length 5, expected struct TaskComment with 7 elements" },
        { "TaskListPosted, entry as a number", R"({"type":"TaskListPosted","room_id":3,"entry":1})", "invalid type: integer `1`, expected struct ChatEntry" },
    });
}
