// apply_actions over a headless App: the request each task action becomes,
// what it changes of the panel, and that the actions of a frame keep their
// order.

#include "views/tasks/task_action.h"

#include "app/testing/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tasks::action;
namespace rest = net::rest;
using tasks::TaskAction;

// Passes task actions to apply_actions on an app built from fake services, with no view drawn.
// Each test starts with one list, id 1 in this room, holding an open, a done and a blocked task,
// and with no recorded commands. The tests then read the recorded requests, their fields and
// order, and the panel state. No answer arrives by itself, so a test that needs loaded comments
// puts them in with set_comments.
constexpr std::int32_t room = 7;

// The list id is fixed at 1 to agree with the only list the fixture creates.
records::TaskItem item(std::int32_t id, std::string status)
{
    records::TaskItem i;
    i.id = id;
    i.list_id = 1;
    i.text = "task " + std::to_string(id);
    i.status = std::move(status);
    return i;
}

// The patch's members as (name, text) pairs sorted by name: their order
// carries no meaning.
std::vector<std::pair<std::string, std::string>> members(json::JsonValue const& patch)
{
    std::vector<std::pair<std::string, std::string>> out;
    // Reads each value as text, so it suits only patches whose members are all strings.
    for (auto const& [name, value] : patch.as_object())
        out.emplace_back(name, value.as_string());
    std::ranges::sort(out);
    return out;
}

class TaskActions : public ::testing::Test {
protected:
    TaskActions()
        : owned(app::App::create(fakes.services()))
        , app(*owned)
    {
        app.account.tasks.reset_for_room(room);
        records::TaskList list;
        list.id = 1;
        list.room_id = room;
        list.items = { item(10, "open"), item(11, "done"), item(12, "blocked") };
        app.account.tasks.replace_lists(room, { list });
        // Whatever the set-up has sent is dropped, so counts and positions in the tests begin at
        // zero.
        net().commands.clear();
    }

    // One call stands for the actions collected in one frame; the room is passed beside them, as
    // most actions name only a task or a list.
    void apply(std::vector<TaskAction> actions) { tasks::apply_actions(app, room, std::move(actions)); }
    app::testing::RecordingNet& net() { return *fakes.net; }
    std::vector<rest::UpdateTaskItem> updates() { return net().requests<rest::UpdateTaskItem>(); }

    // The order of these three members matters. They are initialised from top to bottom: the app
    // is created from the fakes and the reference is taken from the app. In reverse, the app is
    // destroyed while the fakes still exist.
    app::testing::Harness fakes;
    std::unique_ptr<app::App> owned;
    app::App& app;
};

TEST_F(TaskActions, ToggleDoneFlipsOnlyDoneToOpen)
{
    // The new status depends on the current one, so the task has to be found first: 10 and 12
    // become done, 11 becomes open, and 99 is in no list and is skipped.
    apply({ ToggleDone { 10 }, ToggleDone { 11 }, ToggleDone { 12 }, ToggleDone { 99 } });
    auto const sent = updates();
    ASSERT_EQ(sent.size(), 3u) << "a task in no list sends nothing";
    using M = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sent[0].item_id, 10);
    EXPECT_EQ(members(sent[0].patch), (M { { "status", "done" } }));
    EXPECT_EQ(sent[1].item_id, 11);
    EXPECT_EQ(members(sent[1].patch), (M { { "status", "open" } }));
    EXPECT_EQ(sent[2].item_id, 12);
    EXPECT_EQ(members(sent[2].patch), (M { { "status", "done" } }));
}

TEST_F(TaskActions, ItemChangesSendTheirPatch)
{
    using M = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        char const* name;
        TaskAction action;
        std::int32_t item;
        M patch;
    };
    // Note and text lose the blanks at both ends, including line breaks, tabs and the no-break
    // space written as \xC2\xA0. The assignee goes out untouched. A value that ends up empty is
    // still sent as an empty string, not left out.
    Case const cases[] = {
        { "set status", SetStatus { "open", 11 }, 11, { { "status", "open" } } },
        { "mark stuck", MarkStuck { "  waiting for parts \n", 10 }, 10, { { "note", "waiting for parts" }, { "status", "blocked" } } },
        { "stuck, blank note", MarkStuck { " \t ", 10 }, 10, { { "note", "" }, { "status", "blocked" } } },
        { "assign, untrimmed", SetAssignee { " bob ", 10 }, 10, { { "assignee_id", " bob " } } },
        { "clear assignee", SetAssignee { "", 10 }, 10, { { "assignee_id", "" } } },
        { "edit text", EditText { "  New text\xC2\xA0", 12 }, 12, { { "text", "New text" } } },
        { "edit to blank", EditText { "   ", 12 }, 12, { { "text", "" } } },
    };
    for (auto const& c : cases) {
        // All rows share one app, so the commands of the row before must go or the counts of one
        // would fail.
        net().commands.clear();
        apply({ c.action });
        auto const sent = updates();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].item_id, c.item) << c.name;
        EXPECT_EQ(members(sent[0].patch), c.patch) << c.name;
        EXPECT_EQ(net().commands.size(), 1u) << c.name << ": comments never loaded, so no reload";
    }
}

TEST_F(TaskActions, MarkStuckReloadsLoadedCommentsEvenWhileLoading)
{
    // Marks the comments of task 10 as loaded, the condition for MarkStuck to ask for them again.
    app.account.tasks.set_comments(10, {});
    apply({ LoadComments { 10 }, MarkStuck { "x", 10 } });
    auto const loads = net().requests<rest::LoadTaskComments>();
    // One load comes from LoadComments and one from MarkStuck, which asks again although the first
    // is still on its way.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].item_id, 10);
    EXPECT_TRUE(app.account.tasks.comments_loading.contains(10));
    // The commands are load, patch, reload, so the patch is at index 1. The kind is checked first
    // because std::get throws on the wrong one.
    ASSERT_TRUE(std::holds_alternative<app::Rest>(net().commands[1]));
    EXPECT_TRUE(std::holds_alternative<rest::UpdateTaskItem>(std::get<app::Rest>(net().commands[1]).request))
        << "the patch goes before the reload";
}

TEST_F(TaskActions, LoadCommentsAsksOnceUntilTheyArrive)
{
    // Repeated within one call and again in the next, as the loading mark must hold in both cases.
    apply({ LoadComments { 10 }, LoadComments { 10 } });
    apply({ LoadComments { 10 } });
    EXPECT_EQ(net().requests<rest::LoadTaskComments>().size(), 1u);
    app.account.tasks.set_comments(10, {});
    EXPECT_FALSE(app.account.tasks.comments_loading.contains(10));
    // Sends a second request although comments are there: apply_actions only holds back while a
    // load is running. Not asking for loaded comments is left to the view.
    apply({ LoadComments { 10 } });
    EXPECT_EQ(net().requests<rest::LoadTaskComments>().size(), 2u);
}

TEST_F(TaskActions, ListAndCommentRequestsCarryTheirFields)
{
    // One call with many kinds, told apart below by request type. AddItem follows DeleteList for
    // the same list and is still sent, so a delete does not hold back later actions.
    apply({
        DeleteItem { 12 },
        AddComment { "  looks good  ", 10 },
        DeleteComment { 10, 5 },
        CreateList { " Trip ", { " pack ", "go" } },
        RenameList { "\tRenamed ", 1 },
        DeleteList { 1 },
        AddItem { " one more ", 1 },
        AddComment { "   ", 11 },
    });
    ASSERT_EQ(net().requests<rest::DeleteTaskItem>().size(), 1u);
    EXPECT_EQ(net().requests<rest::DeleteTaskItem>()[0].item_id, 12);

    auto const comments = net().requests<rest::AddTaskComment>();
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].item_id, 10);
    EXPECT_EQ(comments[0].body, "looks good");
    EXPECT_EQ(comments[1].body, "") << "trimmed but still sent";

    auto const deleted_comments = net().requests<rest::DeleteTaskComment>();
    ASSERT_EQ(deleted_comments.size(), 1u);
    EXPECT_EQ(deleted_comments[0].item_id, 10);
    EXPECT_EQ(deleted_comments[0].comment_id, 5);

    auto const created = net().requests<rest::CreateTaskList>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].room_id, room);
    // The new-list form has already trimmed the title and split the items, so nothing is changed
    // here, unlike in RenameList.
    EXPECT_EQ(created[0].title, " Trip ") << "passed as it is";
    EXPECT_EQ(created[0].items, (std::vector<std::string> { " pack ", "go" }));

    auto const renamed = net().requests<rest::RenameTaskList>();
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].list_id, 1);
    EXPECT_EQ(renamed[0].title, "Renamed");

    auto const deleted_lists = net().requests<rest::DeleteTaskList>();
    ASSERT_EQ(deleted_lists.size(), 1u);
    EXPECT_EQ(deleted_lists[0].room_id, room);
    EXPECT_EQ(deleted_lists[0].list_id, 1);

    auto const added = net().requests<rest::AddTaskItem>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].list_id, 1);
    EXPECT_EQ(added[0].text, "one more");
}

TEST_F(TaskActions, ActionsOfAFrameAreSentInOrder)
{
    apply({ DeleteComment { 10, 3 }, AddComment { "again", 10 }, ToggleDone { 10 }, DeleteList { 1 } });
    std::vector<std::size_t> kinds;
    // Only the kind of each request is kept, as its position among the alternatives of the request
    // variant.
    for (auto const& command : net().commands)
        kinds.push_back(std::get<app::Rest>(command).request.index());
    // Empty requests that serve only for their index; their fields are not compared.
    net::RestRequest const expected[] = { rest::DeleteTaskComment {}, rest::AddTaskComment {}, rest::UpdateTaskItem {},
        rest::DeleteTaskList {} };
    // Ends the test on a different length, since the loop below indexes expected by the number of
    // commands.
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], expected[i].index()) << "command " << i;
}

TEST_F(TaskActions, OpenListOpensTheSectionAndSendsNothing)
{
    apply({ OpenList { 1 } });
    EXPECT_TRUE(app.account.tasks_open);
    // Left for the section, which scrolls to the list and clears it when it is next drawn.
    EXPECT_EQ(app.account.tasks.open_list, 1);

    // Closed again so that the second action has to open it by itself.
    app.account.tasks_open = false;
    apply({ OpenList { 404 } });
    EXPECT_TRUE(app.account.tasks_open) << "an unknown list still opens the section";
    EXPECT_EQ(app.account.tasks.open_list, 404);
    EXPECT_TRUE(net().commands.empty());
}

}
