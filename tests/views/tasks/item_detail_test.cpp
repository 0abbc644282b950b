// An open task driven like a user: the status pills, the stuck note, the
// assignee picker, the edit row and the comments with their composer.

#include "views/tasks/room_tasks.h"

#include "views/tasks/task_scene.h"
#include "views/view_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace task_scene;
namespace rest = net::rest;

// Draws the task section of a room for a signed-in user, with Bob and Carol as the other members.
// Each test puts its own tasks in with open(), drives the widgets and then reads the app's task
// state and the requests sent to the service.
class ItemDetail : public ::testing::Test {
protected:
    ItemDetail()
    {
        views_test::signed_in(f.app());
        f.show([](app::App& app, ui::Ui& ui) { tasks::room_tasks(app, ui, tasks::OnlySection::Yes); });
        // Members carry number ids while tasks and comments name people by keys such as "db-2".
        // Bob's 2 belongs to "db-2" and Carol's 3 to "db-3"; the name and picker tests depend on
        // this pairing.
        records::MemberInfo bob;
        bob.id = 2;
        bob.name = "Bob Lane";
        records::MemberInfo carol;
        carol.id = 3;
        carol.name = "Carol Stone";
        f.app().account.room_members = { bob, carol };
    }
    // One list with the tasks, the first one open with its comments.
    void open(std::vector<records::TaskItem> items, std::vector<records::TaskComment> comments = {})
    {
        open_room(f.app(), { task_list(1, "Launch", std::move(items), "db-9") });
        auto& state = f.app().account.tasks;
        auto first = state.lists[0].items[0].id;
        state.expanded = { first };
        // Storing an entry, even an empty one, marks the comments as loaded. A task without an
        // entry shows "Loading…" instead.
        state.comments[first] = std::move(comments);
        f.frames(3);
    }
    // A widget's id is made from its name and the task's id, so the same field in two open tasks
    // can be told apart.
    bool focused(char const* name, std::int32_t id) { return f.ctx().focused_id() == ui::Id::make(name, id); }
    app::TaskPanelState& state() { return f.app().account.tasks; }
    // The fields of the i-th task update since the test began, sorted by key so that their order
    // in the patch does not matter. If there is no such update it returns a marker pair, which
    // makes the comparison fail with a readable message instead of reading past the end.
    std::vector<std::pair<std::string, std::string>> patch_of(std::size_t i)
    {
        std::vector<std::pair<std::string, std::string>> out;
        auto const sent = f.net().requests<rest::UpdateTaskItem>();
        if (i >= sent.size())
            return { { "missing", "" } };
        for (auto const& [k, v] : sent[i].patch.as_object())
            out.emplace_back(k, v.as_string());
        std::ranges::sort(out);
        return out;
    }

    views_test::ViewFixture f;
};

using Patch = std::vector<std::pair<std::string, std::string>>;

TEST_F(ItemDetail, PillsFollowTheStatus)
{
    struct Case {
        char const* status;
        bool done, reopen, stuck;
    };
    // The status is compared without regard to case, so "Open" acts like "open". A done task can
    // be reopened or marked stuck, and a blocked one offers just done: it has no use for a second
    // stuck pill.
    Case const cases[] = {
        { "open", true, false, true },
        { "Open", true, false, true },
        { "done", false, true, true },
        { "blocked", true, false, false },
    };
    for (auto const& c : cases) {
        open({ task(10, "Ship it", c.status) });
        EXPECT_EQ(f.screen().widget_of_test_id("task-done-10").has_value(), c.done) << c.status;
        EXPECT_EQ(f.screen().widget_of_test_id("task-reopen-10").has_value(), c.reopen) << c.status;
        EXPECT_EQ(f.screen().widget_of_test_id("task-stuck-10").has_value(), c.stuck) << c.status;
        EXPECT_TRUE(f.shows("Assign")) << c.status;
    }
    // The loop ended on the blocked task, so this also shows that done can be reached straight
    // from blocked.
    ASSERT_TRUE(f.click_id("task-done-10"));
    open({ task(10, "Ship it", "done") });
    ASSERT_TRUE(f.click_id("task-reopen-10"));
    EXPECT_EQ(patch_of(0), (Patch { { "status", "done" } }));
    EXPECT_EQ(patch_of(1), (Patch { { "status", "open" } }));
}

TEST_F(ItemDetail, StuckNoteWithItsButtons)
{
    open({ task(10, "Ship it"), task(11, "Test it") });
    // open() expands the first task alone. The second is opened by hand and given an empty comment
    // list, so it counts as loaded.
    state().expanded.insert(11);
    state().comments[11] = {};
    f.frame();
    ASSERT_TRUE(f.click_id("task-stuck-10"));
    // The note takes the focus as it opens, which is why the test can type without clicking into
    // it.
    EXPECT_TRUE(focused("stuck-note", 10));
    f.type("No key for the server");
    // Stuck on another task moves the editor there with an empty note.
    ASSERT_TRUE(f.click_id("task-stuck-11"));
    ASSERT_TRUE(state().stuck_note);
    // There is one note editor for the whole section, held as a task id and its text. Moving it to
    // another task gives up the text typed for the first.
    EXPECT_EQ(*state().stuck_note, (std::pair { 11, std::string() }));
    EXPECT_TRUE(focused("stuck-note", 11));
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(state().stuck_note);
    // Neither moving the editor nor cancelling it may touch the status.
    EXPECT_TRUE(f.net().requests<rest::UpdateTaskItem>().empty());

    ASSERT_TRUE(f.click_id("task-stuck-10"));
    f.type("  Waiting\nfor parts ");
    ASSERT_TRUE(f.click("Mark as stuck"));
    EXPECT_FALSE(state().stuck_note);
    // Blanks at the ends are trimmed, but the line break inside the note is kept. Note and status
    // travel in one patch, so the task cannot be blocked without its reason.
    EXPECT_EQ(patch_of(0), (Patch { { "note", "Waiting\nfor parts" }, { "status", "blocked" } }));
    // Its comments are loaded, so they are asked for again for the entry
    // the service records.
    EXPECT_EQ(f.net().requests<rest::LoadTaskComments>().size(), 1u);

    ASSERT_TRUE(f.click_id("task-stuck-10"));
    ASSERT_TRUE(f.click("Mark as stuck"));
    // A note is optional: an empty one is sent as "" and the task is still marked stuck.
    EXPECT_EQ(patch_of(1), (Patch { { "note", "" }, { "status", "blocked" } }));
}

TEST_F(ItemDetail, AssigneePickerSearchesNamesAndOffersNobody)
{
    auto assigned = task(10, "Ship it");
    // The key leads to Bob, so the room's name for him wins over the "Bobby" stored with the task.
    assigned.assignee_id = "db-2";
    assigned.assignee_name = "Bobby";
    open({ assigned });
    EXPECT_TRUE(f.shows("Bob Lane")) << "the chip names the person as the room knows them";
    state().assignee_search = "left over";
    ASSERT_TRUE(f.click_id("assignee-chip-10"));
    EXPECT_EQ(state().assignee_search, "") << "each opening starts with an empty search";
    EXPECT_TRUE(focused("assign-search", 10));
    EXPECT_TRUE(f.shows("Nobody"));
    EXPECT_TRUE(f.shows("Carol Stone"));
    EXPECT_TRUE(f.shows("Alice"));
    f.type("  ");
    EXPECT_TRUE(f.shows("Nobody")) << "a blank search still offers nobody";
    f.type("ZZ");
    EXPECT_TRUE(f.shows("Nobody here by that name."));
    // shows compares whole texts, so the longer "Nobody here by that name." does not count as the
    // "Nobody" entry.
    EXPECT_FALSE(f.shows("Nobody"));
    // Upper case and just the surname still find Carol. With one match left, Enter chooses her
    // without a click.
    state().assignee_search = "STONE";
    f.frame();
    EXPECT_TRUE(f.shows("Carol Stone"));
    EXPECT_FALSE(f.shows("Alice"));
    f.press(ui::Key::Enter);
    auto sent = f.net().requests<rest::UpdateTaskItem>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(patch_of(0), (Patch { { "assignee_id", "db-3" } }));
    EXPECT_FALSE(f.shows("Find a person\u2026")) << "the choice closes the picker";

    // Nobody clears the assignment; choosing who is assigned sends nothing.
    ASSERT_TRUE(f.click_id("assignee-chip-10"));
    // The service has not answered the change to Carol, so the task is still Bob's here and
    // choosing him changes nothing.
    ASSERT_TRUE(f.click("Bob Lane"));
    EXPECT_EQ(f.net().requests<rest::UpdateTaskItem>().size(), 1u);
    ASSERT_TRUE(f.click_id("assignee-chip-10"));
    ASSERT_TRUE(f.click("Nobody"));
    // An empty key is how the patch says that nobody is assigned; leaving the field out would mean
    // no change.
    EXPECT_EQ(patch_of(1), (Patch { { "assignee_id", "" } }));
}

TEST_F(ItemDetail, UnknownAssigneeKeysFallBack)
{
    auto stored = task(10, "Ship it");
    // No member has this key, so the name stored with the task is shown.
    stored.assignee_id = "db-77";
    stored.assignee_name = "Former Member";
    auto unknown = task(11, "Test it");
    // A key without a member or a stored name, and with bytes that are not valid UTF-8. It must
    // not be drawn as it is, so "someone" stands in for it.
    unknown.assignee_id = "guest \xff\xfe";
    open({ stored, unknown });
    state().expanded.insert(11);
    state().comments[11] = {};
    f.frame();
    EXPECT_TRUE(f.shows("Former Member"));
    EXPECT_TRUE(f.shows("someone"));
    EXPECT_TRUE(f.shows("@someone"));
}

TEST_F(ItemDetail, EditRowSubmitsOnEnterAndSaveOnly)
{
    open({ task(10, "Ship it"), task(11, "Test it") });
    ASSERT_TRUE(f.click("Edit"));
    ASSERT_TRUE(state().editing);
    EXPECT_TRUE(focused("edit-task", 10));
    // Clicking elsewhere ends editing without submitting.
    ASSERT_TRUE(f.click("Launch"));
    // The edit row stays open after the click and keeps its text; what the test makes sure of is
    // that nothing was sent.
    EXPECT_TRUE(state().editing);
    EXPECT_TRUE(f.net().requests<rest::UpdateTaskItem>().empty());
    // editing holds the task's id and the text. Writing the text directly replaces it, where
    // typing would add to it.
    state().editing->second = "   ";
    f.frame();
    ASSERT_TRUE(f.click("Save"));
    EXPECT_TRUE(state().editing) << "a blank text keeps the row open";
    state().editing->second = " Ship it today ";
    f.frame();
    // The clicks before this one took the focus elsewhere, and Enter submits when the field itself
    // has it.
    ASSERT_TRUE(f.click_id("edit-task-10"));
    f.press(ui::Key::Enter);
    EXPECT_FALSE(state().editing);
    // This is the first update sent, so the blank Save above sent none. The text goes out trimmed.
    EXPECT_EQ(patch_of(0), (Patch { { "text", "Ship it today" } }));
    EXPECT_TRUE(f.shows("Ship it")) << "the old text until the service answers";
}

TEST_F(ItemDetail, CommentsActivityAndTheirDeleteButtons)
{
    // Kinds other than "comment" are activity entries. The fifth entry has no author, a time that
    // cannot be read and a body that is not valid UTF-8: \xc3 starts a two-byte character, but
    // \x28 is a plain "(".
    open({ task(10, "Ship it") },
        { comment(1, 10, "comment", "db-1", "Alice", "Mine"), comment(2, 10, "blocked", "db-2", "Bob", "No key"),
            comment(3, 10, "open", "db-2", "Bob"), comment(4, 10, "comment", "db-3", "Carol", "Theirs"),
            comment(5, 10, "comment", std::nullopt, std::nullopt, "Bad \xc3\x28 bytes", "not a time") });
    // Comments and activity entries in their stored order.
    auto y_of = [&](char const* text) { return f.screen().rect_of(text).value_or(ui::Rect {}).min.y; };
    EXPECT_LT(y_of("Mine"), y_of("No key"));
    EXPECT_LT(y_of("No key"), y_of("Theirs"));
    // The entry was stored under "Bob"; the line uses the member's full name, found through his
    // key.
    EXPECT_TRUE(f.screen().shows_containing("Bob Lane marked it stuck"));
    EXPECT_TRUE(f.screen().shows_containing("Bob Lane reopened it"));
    EXPECT_TRUE(f.screen().shows_containing("Someone \u00b7 ")) << "no author, no time";
    EXPECT_TRUE(f.screen().shows_containing("Bad")) << "invalid bytes are shown, not dropped";
    // A plain member deletes only her own comment; activity never.
    EXPECT_TRUE(f.screen().widget_of_test_id("comment-delete-1"));
    for (int id : { 2, 3, 4, 5 })
        EXPECT_FALSE(f.screen().widget_of_test_id(fmt::format("comment-delete-{}", id))) << id;

    // An admin may delete comments by other people and those without an author, but activity
    // entries remain as the record of what happened.
    f.app().account.me->role = "admin";
    f.frame();
    for (int id : { 1, 4, 5 })
        EXPECT_TRUE(f.screen().widget_of_test_id(fmt::format("comment-delete-{}", id))) << id;
    for (int id : { 2, 3 })
        EXPECT_FALSE(f.screen().widget_of_test_id(fmt::format("comment-delete-{}", id))) << "activity " << id;

    ASSERT_TRUE(f.click_id("comment-delete-1"));
    // The first confirmation is still open. Asking about comment 4 moves it there, so the "Delete"
    // below cannot hit comment 1.
    ASSERT_TRUE(f.click_id("comment-delete-4"));
    EXPECT_EQ(state().confirm_delete_comment, 4) << "one confirmation at a time";
    EXPECT_EQ(f.screen().count_shown("Delete this comment?"), 1);
    ASSERT_TRUE(f.click("Delete"));
    auto sent = f.net().requests<rest::DeleteTaskComment>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].comment_id, 4);
    EXPECT_EQ(sent[0].item_id, 10);
    // Nothing is removed here ahead of the answer, so a refused deletion would not make a comment
    // vanish and come back.
    EXPECT_TRUE(f.shows("Theirs")) << "it goes when the service says so";
}

TEST_F(ItemDetail, ComposerKeepsTheFocusAndItsTextPerTask)
{
    open({ task(10, "Ship it"), task(11, "Test it") }, {});
    EXPECT_TRUE(f.shows("No comments yet."));
    // Expanded without an entry in comments, which is the state between opening a task and the
    // arrival of its comments.
    state().expanded.insert(11);
    f.frame();
    EXPECT_TRUE(f.shows("Loading\u2026"));
    // Unsent text is kept per task id, so leaving this field for the other task's composer does
    // not lose it.
    ASSERT_TRUE(f.click_id("task-comment-11"));
    f.type("half written");
    ASSERT_TRUE(f.click_id("task-comment-10"));
    f.type("  First ");
    // Sending empties the field and keeps the focus, so the next text can be typed at once and
    // does not run on from the first.
    f.press(ui::Key::Enter);
    EXPECT_TRUE(focused("task-comment", 10));
    f.type("Second");
    ASSERT_TRUE(f.click_id("task-comment-send-10"));
    EXPECT_TRUE(focused("task-comment", 10)) << "the send button gives the focus back";
    f.type("   ");
    f.press(ui::Key::Enter);
    auto sent = f.net().requests<rest::AddTaskComment>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, "First");
    EXPECT_EQ(sent[1].body, "Second");
    // A blank comment is not sent and also not cleared, so exactly two requests went out.
    EXPECT_EQ(state().comment_inputs[10], "   ");
    EXPECT_EQ(state().comment_inputs[11], "half written");
}

TEST_F(ItemDetail, ActivityArrivingLiveAppendsInOrder)
{
    open({ task(10, "Ship it") }, { comment(1, 10, "comment", "db-2", "Bob", "First") });
    // Live entries go through add_comment, not open(). An entry can arrive twice, for example live
    // and again with a reload, so a repeat must not be added.
    state().add_comment(comment(2, 10, "done", "db-3", "Carol"));
    state().add_comment(comment(2, 10, "done", "db-3", "Carol"));
    state().add_comment(comment(3, 10, "comment", "db-1", "Alice", "Third"));
    f.frame();
    auto const& list = state().comments[10];
    ASSERT_EQ(list.size(), 3u) << "the same entry twice shows once";
    EXPECT_TRUE(f.screen().shows_containing("Carol Stone marked it done"));
    auto first = f.screen().rect_of("First");
    auto third = f.screen().rect_of("Third");
    // rect_of finds nothing for text that is not drawn, so both results are checked before they
    // are read.
    ASSERT_TRUE(first && third);
    EXPECT_LT(first->min.y, third->min.y);
}

}
