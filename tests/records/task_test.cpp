/*
 * Checks the task records: lists, the items nested in them, and the comments on an item. Each
 * record's field table goes through `check_record` first. Short bodies then settle which failure
 * is reported when several fields are missing or one nested item is bad. The last tests read
 * fixture arrays with `list_from_json_text`, parse the same text again as a value, and require the
 * first element to give the same record on both paths.
 */
#include "record_check.h"
#include "records/list.h"
#include "records/task.h"

#include <gtest/gtest.h>

namespace records {
namespace {

using testing::FieldRow;
using testing::Presence;
using testing::Type;

// Must describe the same item as `sample_item()`: the text is put into list bodies and the
// function gives the record expected back. Fields named in neither are expected at their defaults.
constexpr std::string_view item_sample = R"({"id":301,"list_id":57,"text":"Book the hall","status":"done"})";

TaskItem sample_item() { return { .id = 301, .list_id = 57, .text = "Book the hall", .status = "done" }; }

TEST(TaskList, FieldTable)
{
    // A `FieldRow` holds its sample as a view, so this string needs a name and must outlive
    // `rows`. Building it inside the row would leave the view dangling once the initializer ends.
    std::string items = "[" + std::string(item_sample) + "]";
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "57" },
        { "room_id", Type::I32, Presence::Required, "12" },
        { "title", Type::Text, Presence::Required, R"("Meetup prep")" },
        { "created_by", Type::Text, Presence::Optional, R"("db-42")" },
        { "created_by_name", Type::Text, Presence::Optional, R"("Ilse Varga")" },
        { "created_at", Type::Text, Presence::Default, R"("2024-03-02T09:30:00Z")" },
        { "items", Type::List, Presence::Default, items },
    };
    testing::check_record("TaskList", rows,
        TaskList { .id = 57,
            .room_id = 12,
            .title = "Meetup prep",
            .created_by = "db-42",
            .created_by_name = "Ilse Varga",
            .created_at = "2024-03-02T09:30:00Z",
            .items = { sample_item() } });
}

// The sample for `comment_count`, 5000000000, lies above the 32-bit limit of 4294967295, so
// reading the field through a narrower integer would fail the full sample. `position` is held to
// the `I32` limits by the derived range cases.
TEST(TaskItem, FieldTable)
{
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "302" },
        { "list_id", Type::I32, Presence::Required, "57" },
        { "text", Type::Text, Presence::Required, R"("Order snacks")" },
        { "status", Type::Text, Presence::Required, R"("blocked")" },
        { "assignee_id", Type::Text, Presence::Optional, R"("db-7")" },
        { "assignee_name", Type::Text, Presence::Optional, R"("Tomas Brandl")" },
        { "position", Type::I32, Presence::Default, "4" },
        { "updated_at", Type::Text, Presence::Default, R"("2024-03-02T09:45:00Z")" },
        { "updated_by_name", Type::Text, Presence::Optional, R"("Ilse Varga")" },
        { "comment_count", Type::I64, Presence::Default, "5000000000" },
        { "note", Type::Text, Presence::Optional, R"("Waiting for the budget")" },
    };
    testing::check_record("TaskItem", rows,
        TaskItem { .id = 302,
            .list_id = 57,
            .text = "Order snacks",
            .status = "blocked",
            .assignee_id = "db-7",
            .assignee_name = "Tomas Brandl",
            .position = 4,
            .updated_at = "2024-03-02T09:45:00Z",
            .updated_by_name = "Ilse Varga",
            .comment_count = 5000000000,
            .note = "Waiting for the budget" });
}

// The required `kind` stands behind three fields that may be left out, so the derived short arrays
// of two to five elements must all fail with the same length, 5.
TEST(TaskComment, FieldTable)
{
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "9001" },
        { "item_id", Type::I32, Presence::Required, "301" },
        { "user_id", Type::Text, Presence::Optional, R"("db-7")" },
        { "user_name", Type::Text, Presence::Optional, R"("Tomas Brandl")" },
        { "body", Type::Text, Presence::Default, R"("Called them")" },
        { "kind", Type::Text, Presence::Required, R"("comment")" },
        { "created_at", Type::Text, Presence::Default, R"("2024-03-02T09:38:00Z")" },
    };
    testing::check_record("TaskComment", rows,
        TaskComment { .id = 9001,
            .item_id = 301,
            .user_id = "db-7",
            .user_name = "Tomas Brandl",
            .body = "Called them",
            .kind = "comment",
            .created_at = "2024-03-02T09:38:00Z" });
}

// `kind` is required although the fields before it may be left out, so a
// short array form fails on it rather than on the last element given.
TEST(TaskComment, ShortArrayFailsOnKind)
{
    testing::expect_outcome<TaskComment>(R"([9003,301,null,null,""])",
        testing::failure("invalid length 5, expected struct TaskComment with 7 elements"));
    // Two elements give the same message as five. The reader fills `user_id`, `user_name` and
    // `body` with their defaults and fails at index 5, so the number is the place of `kind`, not
    // the count of elements given.
    testing::expect_outcome<TaskComment>(R"([9003,301])",
        testing::failure("invalid length 5, expected struct TaskComment with 7 elements"));
    // Six elements are enough, since only `created_at` is cut off. A path that fails to read is
    // recorded inside `read_on_every_path` and adds no record, so the loop needs no check of its
    // own for that.
    for (TaskComment const& comment : testing::read_on_every_path<TaskComment>(R"([9003,301,null,null,"","comment"])"))
        EXPECT_EQ(comment, (TaskComment { .id = 9003, .item_id = 301, .kind = "comment" }));
}

// Declaration order decides, not the order of the keys in the body. The first body lacks both `id`
// and `kind` and names `id`; the last lacks `text` and `status` and names `text`.
TEST(TaskList, FirstMissingRequiredKeyIsNamed)
{
    testing::expect_outcome<TaskComment>(R"({"item_id":1,"body":""})", testing::failure("missing field `id`"));
    testing::expect_outcome<TaskComment>(R"({"id":1,"item_id":1,"body":""})", testing::failure("missing field `kind`"));
    testing::expect_outcome<TaskItem>(R"({"id":1,"list_id":2})", testing::failure("missing field `text`"));
}

// Two complete items come before the bad one, so a failure late in the list must still discard
// what was already read. The message is that of the item itself, with nothing about its index or
// the list.
TEST(TaskList, OneBadTaskFailsTheList)
{
    std::string const list = R"({"id":1,"room_id":2,"title":"t","items":[)" + std::string(item_sample) + ","
        + std::string(item_sample) + R"(,{"id":3,"list_id":1,"status":"open"}]})";
    testing::expect_outcome<TaskList>(list, testing::failure("missing field `text`"));
}

TEST(TaskList, RoomListsFromTheService)
{
    std::string body = testing::fixture("task_lists.json");
    auto lists = list_from_json_text<TaskList>(body);
    ASSERT_TRUE(lists) << lists.error().message;
    ASSERT_EQ(lists->size(), 2u);
    // A reference into `lists`, used down to the last comparison, so `lists` must not be moved
    // from or changed before that.
    TaskList const& prep = (*lists)[0];
    EXPECT_EQ(prep.created_by, "db-42");
    ASSERT_EQ(prep.items.size(), 3u);
    EXPECT_EQ(prep.items[0].comment_count, 2);
    EXPECT_EQ(prep.items[0].note, std::nullopt);
    EXPECT_EQ(prep.items[1].status, "blocked");
    EXPECT_EQ(prep.items[1].assignee_id, std::nullopt);
    EXPECT_EQ(prep.items[1].note, "Waiting for the budget");
    EXPECT_EQ(prep.items[2].updated_at, "");
    EXPECT_EQ(prep.items[2].comment_count, 0);
    // Comparing the whole record also checks the fields not named here: they must hold their
    // defaults, with no creator and no items.
    EXPECT_EQ((*lists)[1], (TaskList { .id = 58, .room_id = 12, .title = "Follow-ups" }));

    // A changed list arrives in a live-session payload too; both paths give
    // the same record for the same JSON.
    auto value = json::parse(body);
    ASSERT_TRUE(value);
    // The element is moved out of the parsed array, so it can be read only once. `body` has to
    // stay alive and unchanged until then, because parsed strings may still borrow from it.
    auto from_value = TaskList::from_json_value(std::move(value->elements()[0]));
    ASSERT_TRUE(from_value) << from_value.error().message;
    EXPECT_EQ(*from_value, prep);
}

TEST(TaskComment, CommentsOfATaskFromTheService)
{
    std::string body = testing::fixture("task_comments.json");
    auto comments = list_from_json_text<TaskComment>(body);
    ASSERT_TRUE(comments) << comments.error().message;
    ASSERT_EQ(comments->size(), 3u);
    EXPECT_EQ((*comments)[1].kind, "done");
    EXPECT_EQ((*comments)[1].body, "");
    // Whole-record equality shows that the third comment has no user and no body, which is valid
    // as long as `kind` is given.
    EXPECT_EQ((*comments)[2], (TaskComment { .id = 9003, .item_id = 301, .kind = "open" }));

    auto value = json::parse(body);
    ASSERT_TRUE(value);
    auto from_value = TaskComment::from_json_value(std::move(value->elements()[0]));
    ASSERT_TRUE(from_value);
    // The first comment has no literal expectation; it is checked only by the agreement of the two
    // paths.
    EXPECT_EQ(*from_value, (*comments)[0]);
}

}
}
