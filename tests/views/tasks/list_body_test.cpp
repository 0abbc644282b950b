// A task list in the Tasks section driven like a user: adding tasks one
// after another, renaming, ticking, the delete confirmations and who sees
// the list's buttons.

#include "views/tasks/room_tasks.h"

#include "views/tasks/task_scene.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace task_scene;
namespace rest = net::rest;

// Drives a room's Tasks section through a view fixture that draws frames without a window and
// records network requests instead of sending them. A test puts lists into the app's state with
// open(), then clicks and types, and checks the recorded requests, the panel state and the drawn
// texts. Nothing answers a request here, so the drawn lists stay as they were until a test writes
// the answer into the state itself. What a test writes to the state is seen on screen only after
// another frame.
class ListBody : public ::testing::Test {
protected:
    ListBody()
    {
        views_test::signed_in(f.app());
        f.show([](app::App& app, ui::Ui& ui) { tasks::room_tasks(app, ui, tasks::OnlySection::Yes); });
    }
    // Replaces the room's lists and draws them, so it has to run before the first click. The owner
    // flag defaults to true because the Rename and Delete list buttons show only for someone who
    // manages the list.
    void open(std::vector<records::TaskList> lists, bool owner = true)
    {
        open_room(f.app(), std::move(lists), owner);
        f.frames(3);
    }
    // An id is built here from a name and a number, while click_id takes both in one string:
    // make("add-task", 1) is the field clicked as "add-task-1".
    bool focused(char const* name, std::int32_t id) { return f.ctx().focused_id() == ui::Id::make(name, id); }
    // The live state, not a copy: tests also write through it to set up a situation that would
    // take many clicks.
    app::TaskPanelState& state() { return f.app().account.tasks; }

    views_test::ViewFixture f;
};

TEST_F(ListBody, AddsSeveralTasksInARowWithoutLeavingTheField)
{
    open({ task_list(1, "Groceries", {}), task_list(2, "Trip", {}) });
    ASSERT_TRUE(f.click_id("add-task-1"));
    f.type("  Milk ");
    f.press(ui::Key::Enter);
    EXPECT_TRUE(focused("add-task", 1)) << "the field keeps the focus after Enter";
    // Typed with no click in between, so this text reaches the field only if Enter left the focus
    // there.
    f.type("Eggs");
    f.press(ui::Key::Enter);
    // Blank texts add nothing and stay as they are.
    f.type("   ");
    f.press(ui::Key::Enter);
    auto sent = f.net().requests<rest::AddTaskItem>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].list_id, 1);
    EXPECT_EQ(sent[0].text, "Milk") << "sent trimmed";
    EXPECT_EQ(sent[1].text, "Eggs");
    // Unsent texts are kept under the list's id: entry 1 still holds the three blanks, entry 2 is
    // empty as nothing was typed into list 2.
    EXPECT_EQ(state().add_texts[1], "   ");
    EXPECT_EQ(state().add_texts[2], "") << "each list has its own text";
}

TEST_F(ListBody, AddButtonShowsForATextAndGivesTheFocusBack)
{
    open({ task_list(1, "Groceries", {}) });
    // hover() serves as a presence check: it is false when no widget with that label is drawn.
    EXPECT_FALSE(f.screen().hover("Add"));
    ASSERT_TRUE(f.click_id("add-task-1"));
    f.type("Bread");
    ASSERT_TRUE(f.click("Add"));
    ASSERT_EQ(f.net().requests<rest::AddTaskItem>().size(), 1u);
    // The click on Add went to another widget, so the focus is here only because the section hands
    // it back.
    EXPECT_TRUE(focused("add-task", 1));
    EXPECT_EQ(state().add_texts[1], "");
}

TEST_F(ListBody, RenamesWithEnterAndIgnoresEscapeAndBlankTitles)
{
    open({ task_list(1, "Groceries", {}) });
    ASSERT_TRUE(f.click("Rename"));
    EXPECT_TRUE(focused("rename-list", 1));
    // Must hold before the lines below read through it: renaming is empty when no row is open,
    // otherwise a pair of list id and edited text.
    ASSERT_TRUE(state().renaming);
    EXPECT_EQ(state().renaming->second, "Groceries");
    // Written to the state because the field already holds "Groceries" and typing would add to
    // that. The frame after it draws the new text before the click.
    state().renaming->second = "   ";
    f.frame();
    ASSERT_TRUE(f.click("Save"));
    EXPECT_TRUE(state().renaming) << "a blank title keeps the row open";
    // The click on Save left the field, so it is clicked again for Escape to reach it.
    ASSERT_TRUE(f.click_id("rename-list-1"));
    f.press(ui::Key::Escape);
    EXPECT_TRUE(state().renaming) << "only Enter, Save and Cancel close the row";
    state().renaming->second = " Food ";
    f.frame();
    ASSERT_TRUE(f.click_id("rename-list-1"));
    f.press(ui::Key::Enter);
    auto sent = f.net().requests<rest::RenameTaskList>();
    // A single request also proves that the Save with a blank title sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].title, "Food");
    EXPECT_FALSE(state().renaming);
    EXPECT_TRUE(f.shows("Groceries")) << "the old title shows until the service answers";
}

TEST_F(ListBody, RenameOnAnotherListMovesTheRow)
{
    open({ task_list(1, "Groceries", {}), task_list(2, "Trip", {}) });
    // Opens the rename row of list 1 without a click. Its buttons give way to the field, which
    // makes the click by label below unambiguous.
    state().renaming = std::pair { 1, std::string("Half typed") };
    f.frame();
    // Only list 2 shows its Rename button now.
    ASSERT_TRUE(f.click("Rename"));
    ASSERT_TRUE(state().renaming);
    // There is one pair for the whole section, so starting on list 2 drops "Half typed" and takes
    // the title of list 2 as the new text.
    EXPECT_EQ(*state().renaming, (std::pair { 2, std::string("Trip") }));
    EXPECT_TRUE(focused("rename-list", 2));
    EXPECT_TRUE(f.shows("Groceries"));
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(state().renaming);
    EXPECT_TRUE(f.net().requests<rest::RenameTaskList>().empty());
}

TEST_F(ListBody, TicksAndUnticksThroughTheService)
{
    open({ task_list(1, "Groceries", { task(10, "Milk"), task(11, "Eggs", "done") }) });
    // Done tasks over all tasks: Eggs is done and Milk is not, hence 1/2.
    EXPECT_TRUE(f.shows("1/2"));
    ASSERT_TRUE(f.click_id("task-status-10"));
    ASSERT_TRUE(f.click_id("task-status-11"));
    auto sent = f.net().requests<rest::UpdateTaskItem>();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].item_id, 10);
    EXPECT_EQ(sent[1].item_id, 11);
    EXPECT_TRUE(f.shows("1/2")) << "the list changes only when the service answers";
    auto changed = task_list(1, "Groceries", { task(10, "Milk", "done"), task(11, "Eggs", "done") });
    // Plays the part of the service's answer by putting the changed list in place of the old one
    // with the same id.
    f.app().account.tasks.upsert_list(room, changed);
    f.frame();
    EXPECT_TRUE(f.shows("2/2"));
    EXPECT_TRUE(f.screen().hover("Reopen"));
}

TEST_F(ListBody, DeletesATaskOnlyOnTheConfirmationsDelete)
{
    open({ task_list(1, "Groceries", { task(10, "Milk"), task(11, "Eggs") }) });
    // Opens the detail of task 10 by hand. The empty comments entry marks its comments as loaded,
    // so the detail has nothing to wait for.
    state().expanded = { 10 };
    state().comments[10] = {};
    f.frame();
    ASSERT_TRUE(f.click_id("task-delete-10"));
    EXPECT_TRUE(f.shows("Delete this task?"));
    ASSERT_TRUE(f.click_id("task-delete-11"));
    // One id is held for the whole section, so at most one task can be asking for confirmation.
    EXPECT_EQ(state().confirm_delete_item, 11) << "the box moves to the other task";
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_FALSE(f.shows("Delete this task?"));
    EXPECT_TRUE(f.net().requests<rest::DeleteTaskItem>().empty());

    ASSERT_TRUE(f.click_id("task-delete-10"));
    // The confirmation's own button; the one in the list's header reads "Delete list".
    ASSERT_TRUE(f.click("Delete"));
    auto sent = f.net().requests<rest::DeleteTaskItem>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].item_id, 10);
    // The detail closes when the request is sent, while the task itself waits for the answer.
    EXPECT_FALSE(state().expanded.contains(10)) << "its detail closes";
    EXPECT_TRUE(f.shows("Milk")) << "it stays until the service answers";
}

TEST_F(ListBody, DeletesAListAfterConfirming)
{
    open({ task_list(1, "Groceries", { task(10, "Milk") }) });
    ASSERT_TRUE(f.click("Delete list"));
    EXPECT_TRUE(f.shows("Delete this list and all its tasks?"));
    ASSERT_TRUE(f.click("Delete"));
    auto sent = f.net().requests<rest::DeleteTaskList>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].list_id, 1);
    // The request names the room as well as the list; the scene's room is the one open() fills.
    EXPECT_EQ(sent[0].room_id, room);
    EXPECT_FALSE(f.shows("Delete this list and all its tasks?"));
    EXPECT_TRUE(f.shows("Groceries"));
}

TEST_F(ListBody, OnlyManagersSeeRenameAndDelete)
{
    struct Case {
        char const* name;
        bool owner;
        std::optional<std::string> role;
        std::optional<std::string> created_by;
        bool manages;
    };
    // The signed-in user is "db-1". Each row that manages has a single reason for it: in "creator"
    // the user is not the owner and has a plain role, so only the matching created_by counts.
    // Roles are compared exactly, so "Admin" gives nothing.
    Case const cases[] = {
        { "plain member", false, "user", "db-2", false },
        { "no creator", false, std::nullopt, std::nullopt, false },
        { "creator", false, "user", "db-1", true },
        { "room owner", true, "user", "db-2", true },
        { "admin", false, "admin", "db-2", true },
        { "superadmin", false, "superadmin", std::nullopt, true },
        { "role in capitals", false, "Admin", "db-2", false },
    };
    for (auto const& c : cases) {
        // Set before open() draws, as the buttons follow the role of the signed-in account. All
        // rows share one app, and open() replaces the list of the row before.
        f.app().account.me->role = c.role;
        open({ task_list(1, "Groceries", {}, c.created_by) }, c.owner);
        EXPECT_EQ(f.screen().hover("Rename"), c.manages) << c.name;
        EXPECT_EQ(f.screen().hover("Delete list"), c.manages) << c.name;
    }
}

TEST_F(ListBody, ShowsTheNoteOfAStuckTaskAndItsMeta)
{
    auto stuck = task(10, "Book the room", "blocked");
    stuck.note = "Waiting for the facilities team";
    auto stuck_without_note = task(11, "Order chairs", "blocked");
    stuck_without_note.note = "";
    auto open_with_note = task(12, "Send invites");
    open_with_note.note = "An old note";
    open_with_note.comment_count = 1;
    // An id with no name to go with it: the list body falls back to "@someone", while the card in
    // the timeline shows a bare "@".
    open_with_note.assignee_id = "db-404";
    open({ task_list(1, "Launch", { stuck, stuck_without_note, open_with_note }) });
    EXPECT_TRUE(f.shows("Waiting for the facilities team"));
    EXPECT_FALSE(f.shows("An old note")) << "only a stuck task shows its note";
    EXPECT_TRUE(f.shows("1 comment"));
    EXPECT_TRUE(f.shows("@someone"));
}

TEST_F(ListBody, ExpandingLoadsCommentsOnce)
{
    open({ task_list(1, "Groceries", { task(10, "Milk"), task(11, "Eggs") }) });
    // An entry in comments, even an empty one, counts as loaded. Task 11 can therefore open
    // without a request, while task 10 has no entry and must ask.
    state().comments[11] = {};
    f.frame();
    ASSERT_TRUE(f.click_id("task-body-10"));
    EXPECT_TRUE(state().expanded.contains(10));
    EXPECT_TRUE(f.shows("Loading\u2026"));
    ASSERT_TRUE(f.click_id("task-body-11"));
    auto loads = f.net().requests<rest::LoadTaskComments>();
    ASSERT_EQ(loads.size(), 1u) << "loaded comments are not asked for again";
    EXPECT_EQ(loads[0].item_id, 10);
    // A second click on the same task folds it again.
    ASSERT_TRUE(f.click_id("task-body-10"));
    EXPECT_FALSE(state().expanded.contains(10));
}

TEST_F(ListBody, LongTextsAreShownWhole)
{
    std::string long_text;
    // Counted in bytes: each round adds 16 in UTF-8, so 625 rounds reach 10000 and the loop ends.
    // The accents and the emoji put characters of several bytes throughout the text.
    while (long_text.size() < 10000)
        long_text += "word \u00e9t\u00e9 \U0001F600 ";
    long_text += "and the last words";
    open({ task_list(1, std::string(300, 'T'), { task(10, long_text), task(11, "After") }) });
    // One wrapping label holds the whole text, its end included: nothing is
    // elided or dropped after some rows.
    auto texts = f.screen().texts();
    // Equality rules out a shortened label, and the positive visible rectangle rules out one that
    // exists but lies wholly outside the view.
    bool whole = std::any_of(texts.begin(), texts.end(),
        [&](auto const& t) { return t.text == long_text && t.visible_rect().is_positive(); });
    EXPECT_TRUE(whole);
    EXPECT_EQ(f.app().account.tasks.lists[0].items[0].text, long_text) << "nothing is cut from the record";
}

}
