// The room's Tasks section drawn headless: its summary, the new-list form
// and the card in the timeline, driven like a user.

#include "views/tasks/room_tasks.h"
#include "views/tasks/task_card.h"

#include "ui/kit/palette.h"

#include "views/tasks/task_scene.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace task_scene;
namespace rest = net::rest;

// Tests the Tasks section and the timeline card that shows one of its lists. TasksSection draws
// the section alone at a chosen window size, and NarrowTasksSection reuses it just below the width
// limit. TaskCard draws a card and adds the section whenever tasks_open is set, so a click on the
// card can be followed into the section. Tests fill the room with open_room, draw frames and then
// look at texts, state and recorded requests. Where an answer matters, a test replaces the lists
// directly or queues a network event and has the app handle it.
class TasksSection : public ::testing::Test {
protected:
    // The default size lets googletest build this fixture without arguments, while a derived
    // fixture can pass a narrower one.
    explicit TasksSection(ui::Vec2 size = { 1180, 780 })
        : f(size)
    {
        views_test::signed_in(f.app());
        f.show([](app::App& app, ui::Ui& ui) { tasks::room_tasks(app, ui, tasks::OnlySection::Yes); });
    }
    // A snapshot of the requests recorded so far, so it has to be taken after the click it should
    // show.
    std::vector<rest::CreateTaskList> created() { return f.net().requests<rest::CreateTaskList>(); }

    views_test::ViewFixture f;
};

TEST_F(TasksSection, SummaryCountsEveryListOfTheRoom)
{
    open_room(f.app(), { task_list(1, "Groceries", { task(10, "Milk"), task(11, "Eggs", "blocked") }),
                           task_list(2, "Trip", { task(20, "Tickets", "done"), task(21, "Bags") }) });
    f.frames(3);
    EXPECT_TRUE(f.shows("Tasks"));
    // Counted over both lists: Milk and Bags are open, Eggs is blocked, and the finished Tickets
    // is left out.
    EXPECT_TRUE(f.shows("2 open \u00b7 1 stuck"));
    // One stuck task is enough to turn the summary to the warning colour.
    EXPECT_EQ(f.colour_of("2 open \u00b7 1 stuck"), ui::theme::active_palette().warning);
    EXPECT_TRUE(f.shows("Groceries") && f.shows("Trip"));
    // The count of a list knows only done or not done, so the blocked Eggs leaves Groceries at
    // 0/2.
    EXPECT_TRUE(f.shows("0/2") && f.shows("1/2"));
    EXPECT_FALSE(f.shows("No task lists in this room yet"));
}

TEST_F(TasksSection, DrawsNothingOutsideARoom)
{
    open_room(f.app(), { task_list(1, "Groceries", {}) });
    // The lists stay in the state and only the open chat changes, so the section has to look at
    // the chat and not just at whether there are lists.
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    f.frames(2);
    EXPECT_FALSE(f.shows("Tasks"));
    EXPECT_FALSE(f.shows("Groceries"));
}

TEST_F(TasksSection, EmptyStateGivesWayToTheForm)
{
    open_room(f.app(), {});
    f.frames(2);
    EXPECT_TRUE(f.shows("Nothing yet"));
    EXPECT_TRUE(f.shows("No task lists in this room yet"));
    ASSERT_TRUE(f.click("New list"));
    EXPECT_FALSE(f.shows("No task lists in this room yet"));
    EXPECT_FALSE(f.shows("New list")) << "the button hides while the form is open";
    // Opening the form puts the focus in the title, which is why other tests type right after
    // clicking New list.
    EXPECT_TRUE(f.has_focus("new-list-title"));
    ASSERT_TRUE(f.click("Cancel"));
    EXPECT_TRUE(f.shows("No task lists in this room yet"));
    EXPECT_TRUE(created().empty());
}

TEST_F(TasksSection, NewListFormCreatesFromAPastedChecklist)
{
    open_room(f.app(), {});
    f.frames(2);
    ASSERT_TRUE(f.click("New list"));
    f.type("   ");
    EXPECT_FALSE(f.screen().clickable("Create list")) << "a blank title cannot be created";
    // Removes the blanks typed above, which would otherwise stand before the next text. The frame
    // lets the form draw the empty title first.
    f.app().account.tasks.new_list->title.clear();
    f.frame();
    f.type("  Groceries ");
    // Enter in the title moves on to the items without creating the list.
    f.press(ui::Key::Enter);
    EXPECT_TRUE(created().empty());
    EXPECT_TRUE(f.has_focus("new-list-items"));
    // Each line becomes an item once its marker is taken off: "- [ ] ", "* " and "3) " go, leaving
    // Milk, Eggs and Bread with its emoji. The empty line, the line of spaces and the lone "- "
    // give no item, and no carriage return is left in a text.
    f.screen().paste("- [ ] Milk\r\n* Eggs\r\n\r\n  \r\n3) Bread \U0001F35E\r\n- \r\n");
    f.frames(2);
    ASSERT_TRUE(f.app().account.tasks.new_list);
    // The form keeps the title as typed; the blanks around it are taken off only in the request.
    EXPECT_EQ(f.app().account.tasks.new_list->title, "  Groceries ");
    ASSERT_TRUE(f.click("Create list"));
    auto sent = created();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].room_id, room);
    EXPECT_EQ(sent[0].title, "Groceries");
    EXPECT_EQ(sent[0].items, (std::vector<std::string> { "Milk", "Eggs", "Bread \U0001F35E" }));
    // It closes when the request is sent, without waiting for an answer.
    EXPECT_FALSE(f.app().account.tasks.new_list) << "the form closes";
}

TEST_F(TasksSection, BlankItemsMakeAnEmptyList)
{
    open_room(f.app(), {});
    f.frames(2);
    ASSERT_TRUE(f.click("New list"));
    f.type("Later");
    ASSERT_TRUE(f.click_id("new-list-items"));
    // Two empty lines and a bullet without text: no item comes out, yet the list is still created.
    f.type("\n\n - \n");
    ASSERT_TRUE(f.click("Create list"));
    ASSERT_EQ(created().size(), 1u);
    EXPECT_TRUE(created()[0].items.empty());
}

TEST_F(TasksSection, CloseButtonClosesTheSection)
{
    open_room(f.app(), {});
    f.frames(2);
    ASSERT_TRUE(f.click("Close"));
    EXPECT_FALSE(f.app().account.tasks_open);
}

class NarrowTasksSection : public TasksSection {
protected:
    // One less than 600, the first width at which the test below no longer applies.
    NarrowTasksSection()
        : TasksSection({ 599, 780 })
    {
    }
};

TEST_F(NarrowTasksSection, HasNoCloseButtonBelow600)
{
    open_room(f.app(), {});
    f.frames(2);
    EXPECT_FALSE(f.screen().hover("Close"));
    // Shows that the section is drawn at all, without which the missing Close button would prove
    // nothing.
    EXPECT_TRUE(f.shows("New list"));
}

// The card in the timeline, drawn alone as the chat view would draw it.
class TaskCard : public ::testing::Test {
protected:
    TaskCard()
    {
        views_test::signed_in(f.app());
        f.show([this](app::App& app, ui::Ui& ui) {
            // A column of its own 420 wide, the width that the long-name test measures against.
            ui.vertical([&](ui::Ui& card) {
                card.set_width(420);
                // list_id is read from the fixture at every draw, so a test can choose another
                // list before it runs its frames.
                tasks::task_list_card(app, card, list_id, "Posted title");
            });
            // Checked again on each frame: after a click on Open the section joins the card
            // without the test drawing it.
            if (app.account.tasks_open)
                tasks::room_tasks(app, ui, tasks::OnlySection::Yes);
        });
    }
    // Every third task from the first is done: 12 tasks have 0, 3, 6 and 9 done, which gives 4/12,
    // and 5 tasks have 0 and 3, which gives 2/5. Ids start at 100.
    static std::vector<records::TaskItem> tasks_of(int n)
    {
        std::vector<records::TaskItem> items;
        for (int i = 0; i < n; ++i)
            items.push_back(task(100 + i, "Task " + std::to_string(i + 1), i % 3 == 0 ? "done" : "open"));
        return items;
    }

    views_test::ViewFixture f;
    std::int32_t list_id { 5 };
};

TEST_F(TaskCard, ShowsTheFirstFiveTasksAndHowManyMore)
{
    struct Case {
        int tasks;
        char const* count;
        int rows;
        char const* more;
    };
    // The count covers the whole list, while the rows stop at five: of 12 tasks 5 are drawn and 7
    // are left for "+7 more". With exactly five there is no such line.
    Case const cases[] = {
        { 0, "0/0", 0, nullptr },
        { 3, "1/3", 3, nullptr },
        { 5, "2/5", 5, nullptr },
        { 12, "4/12", 5, "+7 more" },
    };
    for (auto const& c : cases) {
        open_room(f.app(), { task_list(list_id, "Groceries", tasks_of(c.tasks)) });
        // Keeps the section off the screen, where it would draw the same tasks and upset the row
        // checks.
        f.app().account.tasks_open = false;
        f.frames(3);
        EXPECT_TRUE(f.shows("Groceries")) << c.tasks;
        EXPECT_TRUE(f.shows(c.count)) << c.tasks;
        EXPECT_TRUE(f.shows("Open")) << c.tasks;
        // Runs to 12 whatever the size of the list, so rows that must be absent are checked as
        // well.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(f.shows("Task " + std::to_string(i + 1)), i < c.rows) << c.tasks << " tasks, row " << i;
        if (c.more)
            EXPECT_TRUE(f.shows(c.more));
        else
            EXPECT_FALSE(f.screen().shows_containing("more")) << c.tasks;
    }
}

TEST_F(TaskCard, TicksATaskFromTheCard)
{
    open_room(f.app(), { task_list(list_id, "Groceries", { task(100, "Milk", "done"), task(101, "Eggs", "blocked") }) });
    f.frames(3);
    // The card's ids have a prefix of their own, so they do not meet the section's
    // "task-status-100".
    ASSERT_TRUE(f.click_id("card-task-status-100"));
    ASSERT_TRUE(f.click_id("card-task-status-101"));
    auto sent = f.net().requests<rest::UpdateTaskItem>();
    ASSERT_EQ(sent.size(), 2u);
    // Gives "?" unless status is the only member of the patch, so a tick that sent other fields
    // too would fail the checks below.
    auto status_of = [](json::JsonValue const& patch) {
        auto const& members = patch.as_object();
        return members.size() == 1 && members[0].first == "status" ? members[0].second.as_string() : std::string("?");
    };
    EXPECT_EQ(status_of(sent[0].patch), "open");
    EXPECT_EQ(status_of(sent[1].patch), "done");
}

TEST_F(TaskCard, OpenShowsTheListInTheTasksSection)
{
    std::vector<records::TaskList> lists;
    // Eight lists of six tasks are more than the view can hold, and the wanted one is last, so it
    // can be seen only after scrolling.
    for (int i = 1; i <= 8; ++i)
        lists.push_back(task_list(i, "List " + std::to_string(i), tasks_of(6)));
    list_id = 8;
    open_room(f.app(), std::move(lists));
    f.app().account.tasks_open = false;
    f.frames(3);
    ASSERT_TRUE(f.click("Open"));
    // The click only leaves a request in open_list; the section, drawn from then on, picks it up
    // and scrolls.
    f.frames(3);
    EXPECT_TRUE(f.app().account.tasks_open);
    EXPECT_FALSE(f.app().account.tasks.open_list) << "the request is used up by the section";
    // The section is scrolled to the list: its title shows beside the
    // card's, and the first lists are above the view.
    EXPECT_EQ(f.screen().count_shown("List 8"), 2);
    EXPECT_FALSE(f.shows("List 1"));
    // If the request stayed set or the scroll were undone, it would show in these frames.
    f.frames(3);
    EXPECT_FALSE(f.shows("List 1")) << "later frames do not scroll back";
}

TEST_F(TaskCard, ListNotArrivedAsksOnceAndDeletedOnlyWhenGone)
{
    open_room(f.app(), {});
    // With no loaded room, a missing list means "not here yet" rather than "deleted".
    f.app().account.tasks.loaded_room.reset();
    // Drops whatever opening the room has sent, so that only the card's own request is counted.
    f.net().commands.clear();
    f.frames(3);
    EXPECT_TRUE(f.shows("Posted title"));
    EXPECT_TRUE(f.shows("Loading\u2026"));
    EXPECT_FALSE(f.shows("This task list was deleted."));
    EXPECT_FALSE(f.shows("Open"));
    EXPECT_EQ(f.net().requests<rest::LoadTaskLists>().size(), 1u) << "asked once, not every frame";

    // The reload does not have it: now it is gone.
    f.app().account.tasks.replace_lists(room, {});
    // replace_lists also marks the room as loaded, so from this frame on the absent list 5 is
    // taken as deleted.
    f.frame();
    EXPECT_TRUE(f.shows("This task list was deleted."));
    EXPECT_EQ(f.colour_of("Posted title"), ui::theme::active_palette().text_secondary);
}

// A failed load is answered too: the card stops waiting and shows only its
// title, and the next opening of the room asks again.
TEST_F(TaskCard, AFailedLoadEndsTheWaitUntilTheRoomOpensAgain)
{
    open_room(f.app(), {});
    f.app().account.tasks.loaded_room.reset();
    f.net().commands.clear();
    f.frames(3);
    ASSERT_EQ(f.net().requests<rest::LoadTaskLists>().size(), 1u);
    ASSERT_TRUE(f.shows("Loading\u2026"));

    // The last value marks the load as failed. The empty set of lists that comes with it must not
    // replace the room's lists, or the card would call its list deleted.
    f.net().events.push_back(net::event::TaskLists { room, {}, true });
    f.app().handle_net_events(f.gui());
    f.frames(2);
    EXPECT_TRUE(f.shows("Posted title"));
    EXPECT_FALSE(f.shows("Loading\u2026"));
    EXPECT_FALSE(f.shows("This task list was deleted.")) << "a failure says nothing about the list";
    EXPECT_EQ(f.net().requests<rest::LoadTaskLists>().size(), 1u) << "not asked again in this opening";

    // Opening the room again starts over, and the lists that then come show.
    f.app().join_room(room, std::nullopt);
    f.frames(2);
    // At least one more than the single request counted before the room was opened again.
    EXPECT_GE(f.net().requests<rest::LoadTaskLists>().size(), 2u);
    // Without the failure mark this is a normal answer, and its lists are taken over.
    f.net().events.push_back(net::event::TaskLists { room, { task_list(list_id, "Groceries", { task(100, "Milk") }) } });
    f.app().handle_net_events(f.gui());
    f.frames(2);
    EXPECT_TRUE(f.shows("Groceries"));
}

TEST_F(TaskCard, NamesAnAssigneeByNickname)
{
    auto milk = task(100, "Milk");
    milk.assignee_id = "db-2";
    milk.assignee_name = "Bob";
    auto eggs = task(101, "Eggs");
    eggs.assignee_id = "db-3";
    records::ContactRow bob;
    // Matches the assignee id "db-2". The contact's nickname wins over both the contact's name and
    // the name stored in the task.
    bob.user_id = 2;
    bob.name = "Bob";
    bob.nickname = "Bobby";
    bob.status = "accepted";
    f.app().account.contacts = { bob };
    open_room(f.app(), { task_list(list_id, "Groceries", { milk, eggs }) });
    f.frames(3);
    EXPECT_TRUE(f.shows("@Bobby"));
    EXPECT_TRUE(f.shows("@")) << "no name known: a bare at sign";
}

TEST_F(TaskCard, ALongAssigneeNameStaysOnOneLineInsideTheCard)
{
    std::string const name = "Gustavo Fern\u00E1ndez-Villanueva de la Cruz y Montenegro";
    auto bread = task(100, "Bread");
    bread.assignee_id = "db-4";
    bread.assignee_name = name;
    auto installer = task(101, "Test the installer on a clean machine, with and without an older version installed");
    installer.assignee_id = "db-4";
    installer.assignee_name = name;
    open_room(f.app(), { task_list(list_id, "Launch", { bread, installer }) });
    f.app().account.tasks_open = false;
    f.frames(3);
    // Beside the short task the name fits whole; beside the long one it
    // is cut, and the task's text keeps the rest of the row.
    int labels = 0;
    int cut = 0;
    for (auto const& t : f.screen().texts()) {
        // Found by how it starts, because a shortened label no longer equals the full name.
        if (!t.text.starts_with("@Gustavo"))
            continue;
        ++labels;
        cut += t.text.ends_with("\u2026") ? 1 : 0;
        EXPECT_LT(t.size.y, 20) << "one line: " << t.text;
        // The card's width of 420 and half a pixel for rounding.
        EXPECT_LE(t.rect().right(), 420.5f) << "inside the card: " << t.text;
    }
    EXPECT_EQ(labels, 2);
    // Both labels have the same name, so the difference comes from the task text beside them: only
    // the one next to the long text is shortened.
    EXPECT_EQ(cut, 1);
}

TEST_F(TaskCard, DrawsNothingInAPrivateConversation)
{
    open_room(f.app(), { task_list(list_id, "Groceries", tasks_of(2)) });
    // The card's list is still in the state; only the kind of conversation keeps it from being
    // drawn.
    f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
    f.frames(2);
    EXPECT_FALSE(f.shows("Groceries"));
}

}
