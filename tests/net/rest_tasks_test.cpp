/*
 * Runs the task-list and comment requests one at a time against the harness's service and checks
 * both ends: the event that comes back and, for the changes that succeed, often the HTTP request
 * that went out. A test hands a request to run, or to run_as for another login, compares the kinds
 * of the returned events and then reads the event at index 0. The service keeps its state within a
 * test, so a later step can build on what an earlier one changed. Failures are provoked by a login
 * without the right, by bad input, or by a fault rule that replaces the service's answer.
 */
#include "rest_harness.h"

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

TEST_F(RestFixture, TaskListsOfARoomOrTheirFailure)
{
    auto events = run(rest::LoadTaskLists { 3 });
    // The kinds are asserted, not just expected: event_at reads index 0 as a TaskLists, so the
    // test must stop here if nothing or another kind came back.
    ASSERT_EQ(kinds(events), Kinds { "TaskLists" });
    auto const& lists = event_at<event::TaskLists>(events, 0);
    EXPECT_EQ(lists.room_id, 3);
    ASSERT_EQ(lists.lists.size(), 1u);
    EXPECT_EQ(lists.lists[0].title, "Launch checklist");
    EXPECT_EQ(lists.lists[0].items.size(), 3u);

    // A refusal is told too, so that whoever waits for the lists stops.
    auto refused = run_as("dave", rest::LoadTaskLists { 3 });
    ASSERT_EQ(kinds(refused), Kinds { "TaskLists" });
    auto const& failed = event_at<event::TaskLists>(refused, 0);
    EXPECT_EQ(failed.room_id, 3);
    // The list is empty here, as it would be for a room without task lists, so the flag is what
    // tells the two apart.
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.lists.empty());
}

// One row of the table: the request to run, the HTTP call it must turn into, and the title and
// item count of the list that comes back. An empty body means that none is expected to be sent.
struct ListChange {
    std::string label;
    net::RestRequest request;
    std::string method;
    std::string path;
    std::string body;
    std::string title;
    std::size_t items;
};

// Every change of a list is answered with the whole changed list.
TEST_F(RestFixture, ListChangesAnswerWithTheChangedList)
{
    // The rows run in this order and lean on one another. List 1 has three items when it is
    // renamed, four after the add, still four after the update and three again after the delete,
    // so moving a row changes the numbers behind it. The expected bodies have their keys in
    // alphabetical order: the update is built as status, note and goes out as note, status.
    std::vector<ListChange> changes {
        { "create without items", rest::CreateTaskList { 3, "Trip", {} }, "POST", "/rooms/3/tasks", R"({"items":[],"title":"Trip"})", "Trip", 0 },
        { "create with items", rest::CreateTaskList { 3, "Shop", { "Milk", "Eggs \"large\"" } }, "POST", "/rooms/3/tasks",
            R"({"items":["Milk","Eggs \"large\""],"title":"Shop"})", "Shop", 2 },
        { "rename", rest::RenameTaskList { 1, "Launch" }, "PATCH", "/tasks/1", R"({"title":"Launch"})", "Launch", 3 },
        { "add item", rest::AddTaskItem { 1, "Tell everyone" }, "POST", "/tasks/1/items", R"({"text":"Tell everyone"})", "Launch", 4 },
        { "update item", rest::UpdateTaskItem { 2, json::JsonValue::object({ { "status", "blocked" }, { "note", "Waiting" } }) }, "PATCH",
            "/task-items/2", R"({"note":"Waiting","status":"blocked"})", "Launch", 4 },
        { "delete item", rest::DeleteTaskItem { 1 }, "DELETE", "/task-items/1", "", "Launch", 3 },
    };
    for (auto const& change : changes) {
        SCOPED_TRACE(change.label);
        // The first two rows both POST to /rooms/3/tasks, so without this the second lookup by
        // method and path would meet the first row's request as well.
        forget_requests();
        auto events = run(change.request);
        ASSERT_EQ(kinds(events), Kinds { "TaskListUpdated" });
        auto const& list = event_at<event::TaskListUpdated>(events, 0).list;
        EXPECT_EQ(list.title, change.title);
        EXPECT_EQ(list.items.size(), change.items);
        auto sent = only(change.method, change.path);
        EXPECT_EQ(sent.body.value_or(""), change.body);
        EXPECT_EQ(sent.authorization, "bearer");
    }
}

// Only a failed creation knows its room; the others carry none.
TEST_F(RestFixture, ListChangeFailuresCarryTheRoomOnlyWhenKnown)
{
    // The expected room_id follows what the request itself holds: CreateTaskList and
    // DeleteTaskList are built with room 3 and report it, while requests made from a list or item
    // id alone leave it empty.
    struct Case {
        std::string label;
        net::RestRequest request;
        std::string login;
        std::string text;
        std::optional<std::int32_t> room_id;
    };
    std::vector<Case> cases {
        { "create in a foreign room", rest::CreateTaskList { 3, "Trip", {} }, "dave", "No such room.", 3 },
        { "create without a title", rest::CreateTaskList { 3, " ", { "a" } }, "alice", "The title cannot be empty.", 3 },
        { "rename unknown", rest::RenameTaskList { 99, "X" }, "alice", "No such task list.", std::nullopt },
        { "rename by a member", rest::RenameTaskList { 1, "X" }, "carol", "Only the list's creator or the room's owner can rename it.", std::nullopt },
        { "add empty item", rest::AddTaskItem { 1, "" }, "alice", "A task cannot be empty.", std::nullopt },
        { "update unknown field", rest::UpdateTaskItem { 2, json::JsonValue::object({ { "colour", "red" } }) }, "alice",
            "A change names some of: assignee_id, note, position, status, text.", std::nullopt },
        { "delete unknown item", rest::DeleteTaskItem { 99 }, "alice", "No such task.", std::nullopt },
        { "delete list unknown", rest::DeleteTaskList { 3, 99 }, "alice", "No such task list.", 3 },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        auto events = run_as(one.login, one.request);
        ASSERT_EQ(kinds(events), Kinds { "TaskError" });
        EXPECT_EQ(event_at<event::TaskError>(events, 0).text, one.text);
        EXPECT_EQ(event_at<event::TaskError>(events, 0).room_id, one.room_id);
    }

    // The helpers' texts reach the App unchanged, a bare status included.
    fault(R"({"target":"http","action":"status","status":500,"path":"/tasks/1","count":1})");
    // The rule covers one request to /tasks/1, which this rename uses up. It gives no body, so the
    // text is made of the status code and its standard phrase.
    auto events = run(rest::RenameTaskList { 1, "X" });
    ASSERT_EQ(kinds(events), Kinds { "TaskError" });
    EXPECT_EQ(event_at<event::TaskError>(events, 0).text, "HTTP 500 Internal Server Error");
}

TEST_F(RestFixture, DeletingAListNamesBothIds)
{
    auto events = run(rest::DeleteTaskList { 3, 1 });
    ASSERT_EQ(kinds(events), Kinds { "TaskListDeleted" });
    // The path names list 1 alone, so the room in the event has to come from the request. The two
    // ids differ, so swapping them would be noticed.
    EXPECT_EQ(event_at<event::TaskListDeleted>(events, 0).room_id, 3);
    EXPECT_EQ(event_at<event::TaskListDeleted>(events, 0).list_id, 1);
    EXPECT_EQ(only("DELETE", "/tasks/1").status, 200);
}

TEST_F(RestFixture, CommentsLoadAddAndDelete)
{
    auto events = run(rest::LoadTaskComments { 2 });
    ASSERT_EQ(kinds(events), Kinds { "TaskComments" });
    EXPECT_EQ(event_at<event::TaskComments>(events, 0).item_id, 2);
    ASSERT_EQ(event_at<event::TaskComments>(events, 0).comments.size(), 1u);

    // The panel waits for an answer, so a failure answers with no comments.
    events = run(rest::LoadTaskComments { 99 });
    ASSERT_EQ(kinds(events), Kinds { "TaskComments" });
    EXPECT_EQ(event_at<event::TaskComments>(events, 0).item_id, 99);
    EXPECT_TRUE(event_at<event::TaskComments>(events, 0).comments.empty());

    events = run(rest::AddTaskComment { 2, "On it" });
    ASSERT_EQ(kinds(events), Kinds { "TaskCommentAdded" });
    // A copy, because events is assigned again below while the comment's id is still needed for
    // the deletion and its checks.
    auto comment = event_at<event::TaskCommentAdded>(events, 0).comment;
    EXPECT_EQ(comment.item_id, 2);
    EXPECT_EQ(comment.body, "On it");
    EXPECT_EQ(only("POST", "/task-items/2/comments").body, R"({"body":"On it"})");

    events = run(rest::DeleteTaskComment { 2, comment.id });
    ASSERT_EQ(kinds(events), Kinds { "TaskCommentDeleted" });
    EXPECT_EQ(event_at<event::TaskCommentDeleted>(events, 0).item_id, 2);
    EXPECT_EQ(event_at<event::TaskCommentDeleted>(events, 0).comment_id, comment.id);
    EXPECT_EQ(only("DELETE", "/task-comments/" + std::to_string(comment.id)).status, 200);
}

TEST_F(RestFixture, CommentFailuresAreTaskErrorsWithoutARoom)
{
    // Puts a comment on item 2 that the rows below address as id 2. Carol did not write it, so her
    // deletion is refused for that reason and not as unknown.
    ASSERT_EQ(kinds(run(rest::AddTaskComment { 2, "Mine" })), Kinds { "TaskCommentAdded" });
    // rule is a fault to set just before the row runs; when it is empty the service gives its own
    // answer.
    struct Case {
        std::string label;
        net::RestRequest request;
        std::string login;
        std::string rule;
        std::string text;
    };
    std::vector<Case> cases {
        { "empty comment", rest::AddTaskComment { 2, "  " }, "alice", "", "A comment cannot be empty." },
        { "someone else's comment", rest::DeleteTaskComment { 2, 2 }, "carol", "", "Only the comment's author can delete it." },
        { "unknown comment", rest::DeleteTaskComment { 2, 99 }, "alice", "", "No such comment." },
        // The deletion wants a JSON answer: an empty 200 is unexpected.
        { "empty answer", rest::DeleteTaskComment { 2, 1 }, "carol", R"({"target":"http","action":"status","status":200,"count":1,"path":"/task-comments/1"})",
            "Unexpected reply: EOF while parsing a value at line 1 column 0" },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        if (!one.rule.empty())
            fault(one.rule);
        auto events = run_as(one.login, one.request);
        ASSERT_EQ(kinds(events), Kinds { "TaskError" });
        EXPECT_EQ(event_at<event::TaskError>(events, 0).text, one.text);
        // Comment requests name an item and never a room, so there is no room to report.
        EXPECT_FALSE(event_at<event::TaskError>(events, 0).room_id.has_value());
    }
}

}
