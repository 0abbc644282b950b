// The roads of a room's task lists between accounts: a list made from a
// pasted checklist and ticked off from its card in the timeline, a refused
// rename, and a task that is assigned, marked stuck, discussed, reopened
// and cleaned up, each step seen by the other client.

#include "e2e/client.h"

#include "ui/core/frame.h"
#include "views/root/status_toast.h"
#include "views/tasks/room_tasks.h"
#include "views/tasks/task_card.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace e2e {
namespace {

class TaskRoads : public test_support::TestServiceFixture { };

// The room's timeline cards on the left, as the chat view places them, and
// the Tasks section on the right, as the room details do; with the status
// line on top.
void task_scene(app::App& app, ui::Ui& ui)
{
    ui::Rect all = ui.max_rect();
    float split = all.max.x - 560;
    ui.allocate_ui_at_rect(ui::Rect::from_min_max({ split, all.min.y }, all.max), [&](ui::Ui& column) {
        if (app.account.tasks_open)
            tasks::room_tasks(app, column, tasks::OnlySection::Yes);
    });
    ui.allocate_ui_at_rect(ui::Rect::from_min_max(all.min, { split, all.max.y }), [&](ui::Ui& timeline) {
        for (auto const& message : app.account.room_messages) {
            if (!message.task_list_id)
                continue;
            ui::Frame::none().with_inner_margin(ui::Margin::same(12)).show(timeline, [&](ui::Ui& card) {
                card.set_width(480);
                tasks::task_list_card(app, card, *message.task_list_id, message.text);
            });
        }
    });
    ui::status_toast(app, ui.ctx());
}

ClientOptions const scene { .size = { 1180, 780 }, .scene = task_scene };

bool join(Client& client, std::string_view room_name)
{
    auto& rooms = client.app().account.rooms;
    auto room = std::find_if(rooms.begin(), rooms.end(), [&](auto const& r) { return r.name == room_name; });
    if (room == rooms.end())
        return false;
    auto id = room->id;
    client.app().open_room(*room);
    client.app().account.tasks_open = true;
    return client.run_until([&] {
        auto const& tasks = client.app().account.tasks;
        return client.app().account.joined_room == id && tasks.loaded_room == id;
    });
}

// Alice and Bob signed in, both in General with its Tasks section open.
bool both_joined_general(Client& alice, Client& bob)
{
    return alice.sign_in_as("alice") && bob.sign_in_as("bob") && join(alice, "General") && join(bob, "General");
}

records::TaskList const* list_titled(Client& client, std::string_view title)
{
    for (auto const& list : client.app().account.tasks.lists) {
        if (list.title == title)
            return &list;
    }
    return nullptr;
}

records::TaskItem const* task_named(Client& client, std::string_view text)
{
    for (auto const& list : client.app().account.tasks.lists) {
        for (auto const& item : list.items) {
            if (item.text == text)
                return &item;
        }
    }
    return nullptr;
}

std::string status_of(Client& client, std::string_view text)
{
    auto const* item = task_named(client, text);
    return item ? item->status : std::string("(missing)");
}

// Alice makes a list of a pasted checklist in the room's Tasks section.
std::int32_t create_list(Client& alice, std::string const& title, std::string const& checklist)
{
    EXPECT_TRUE(alice.click("New list"));
    alice.type(title);
    alice.press(ui::Key::Enter);
    alice.screen().paste(checklist);
    alice.frame();
    alice.frame();
    EXPECT_TRUE(alice.click("Create list"));
    EXPECT_TRUE(alice.run_until([&] { return list_titled(alice, title) != nullptr; }));
    auto const* list = list_titled(alice, title);
    return list ? list->id : 0;
}

TEST_F(TaskRoads, PastedChecklistIsTickedOffFromItsCard)
{
    Client alice(service, scene);
    Client bob(service, scene);
    ASSERT_TRUE(both_joined_general(alice, bob));

    auto id = create_list(alice, "Groceries", "- [ ] Milk\n* Eggs\n\n3) Bread\n");
    ASSERT_NE(id, 0);
    auto const* made = list_titled(alice, "Groceries");
    ASSERT_EQ(made->items.size(), 3u);
    EXPECT_EQ(made->items[0].text, "Milk");
    EXPECT_EQ(made->items[2].text, "Bread");

    // Bob's timeline gets the card; its list arrives with a reload.
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Groceries") && bob.shows("0/3"); }));
    auto milk = task_named(bob, "Milk")->id;
    ASSERT_TRUE(bob.click_id(fmt::format("card-task-status-{}", milk)));
    ASSERT_TRUE(alice.run_until([&] { return status_of(alice, "Milk") == "done" && alice.shows("1/3"); }));
    EXPECT_TRUE(alice.shows("2 open"));
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("1/3"); }));

    // Open on the card brings the list into bob's Tasks section.
    bob.app().account.tasks_open = false;
    ASSERT_TRUE(bob.click("Open"));
    EXPECT_TRUE(bob.app().account.tasks_open);
}

TEST_F(TaskRoads, PlainMembersRenameIsRefusedAndTheListReloaded)
{
    Client alice(service, scene);
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(join(alice, "General"));
    auto id = create_list(alice, "Groceries", "Milk\n");
    ASSERT_NE(id, 0);

    // Carol was an admin when she signed in and is a plain member now: her
    // client still offers Rename, the service refuses it.
    ASSERT_TRUE(service.control("POST", "/users/db-3", R"({"role":"admin"})").ok());
    Client carol(service, scene);
    ASSERT_TRUE(carol.sign_in_as("carol"));
    ASSERT_TRUE(join(carol, "General"));
    ASSERT_TRUE(service.control("POST", "/users/db-3", R"({"role":"user"})").ok());
    ASSERT_TRUE(carol.run_until([&] { return carol.shows("Groceries"); }));
    ASSERT_TRUE(carol.click("Rename"));
    carol.app().account.tasks.renaming->second = "Mine now";
    carol.frame();
    ASSERT_TRUE(carol.click("Save"));
    ASSERT_TRUE(carol.run_until([&] {
        return carol.screen().shows_containing("Only the list's creator or the room's owner can rename it.");
    }));
    auto requests = service.recorded_requests();
    ASSERT_TRUE(requests.ok());
    auto patch = requests.body.find(fmt::format("/tasks/{}", id));
    ASSERT_NE(patch, std::string::npos);
    EXPECT_NE(requests.body.find("/rooms/1/tasks", patch), std::string::npos) << "the lists are loaded again";
    carol.run_for(300ms);
    EXPECT_EQ(list_titled(carol, "Groceries")->id, id) << "the refused title is not kept";
    EXPECT_FALSE(list_titled(carol, "Mine now"));
    EXPECT_TRUE(list_titled(alice, "Groceries"));
}

TEST_F(TaskRoads, TaskIsAssignedMarkedStuckDiscussedAndReopened)
{
    Client alice(service, scene);
    Client bob(service, scene);
    ASSERT_TRUE(both_joined_general(alice, bob));
    auto id = create_list(alice, "Sprint", "");
    ASSERT_NE(id, 0);

    // Alice adds two tasks without leaving the field.
    auto field = fmt::format("add-task-{}", id);
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of_test_id(field).has_value(); }));
    ASSERT_TRUE(alice.click_id(field));
    alice.type("Fix login");
    alice.press(ui::Key::Enter);
    // The service answers each addition with the whole list; waiting keeps
    // the two answers in order.
    ASSERT_TRUE(alice.run_until([&] { return task_named(alice, "Fix login") != nullptr; }));
    EXPECT_EQ(alice.screen().ctx().focused_id(), ui::Id::make("add-task", id)) << "the field kept the focus";
    alice.type("Write docs");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(alice.run_until([&] { return task_named(alice, "Fix login") && task_named(alice, "Write docs"); }));
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Fix login") && bob.shows("Write docs"); }));
    auto task = task_named(alice, "Fix login")->id;

    // She assigns it to bob through the picker.
    ASSERT_TRUE(alice.click_id(fmt::format("task-body-{}", task)));
    ASSERT_TRUE(alice.click_id(fmt::format("assignee-chip-{}", task)));
    alice.type("bob");
    alice.press(ui::Key::Enter);
    ASSERT_TRUE(bob.run_until([&] {
        auto const* item = task_named(bob, "Fix login");
        return item && item->assignee_id == "db-2";
    }));

    // Bob marks it stuck with a note, and comments.
    ASSERT_TRUE(bob.click_id(fmt::format("task-body-{}", task)));
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("No comments yet."); }));
    ASSERT_TRUE(bob.click_id(fmt::format("task-stuck-{}", task)));
    bob.type("Need the server logs");
    ASSERT_TRUE(bob.click("Mark as stuck"));
    ASSERT_TRUE(alice.run_until([&] { return status_of(alice, "Fix login") == "blocked" && alice.shows("Need the server logs"); }));
    // The change and the reload of the comments it asks for are answered
    // before bob writes, so the composer holds still under his click.
    ASSERT_TRUE(bob.run_until([&] {
        return status_of(bob, "Fix login") == "blocked" && !bob.app().account.tasks.comments_loading.contains(task);
    }));
    bob.run_for(200ms);
    auto composer = ui::Id::make("task-comment", task);
    for (int attempt = 0; attempt < 3 && bob.screen().ctx().focused_id() != composer; ++attempt)
        ASSERT_TRUE(bob.click_id(fmt::format("task-comment-{}", task)));
    ASSERT_EQ(bob.screen().ctx().focused_id(), composer);
    bob.type("Who has access?");
    bob.press(ui::Key::Enter);
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Who has access?"); }));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Who has access?"); }));
    EXPECT_TRUE(alice.screen().shows_containing("marked it stuck"));

    // Alice finishes and reopens it; bob sees each change.
    ASSERT_TRUE(alice.click_id(fmt::format("task-done-{}", task)));
    ASSERT_TRUE(bob.run_until([&] { return status_of(bob, "Fix login") == "done"; }));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of_test_id(fmt::format("task-reopen-{}", task)).has_value(); }));
    ASSERT_TRUE(alice.click_id(fmt::format("task-reopen-{}", task)));
    ASSERT_TRUE(bob.run_until([&] { return status_of(bob, "Fix login") == "open"; }));

    // And deletes bob's comment after confirming.
    auto const& comments = alice.app().account.tasks.comments[task];
    auto found = std::find_if(comments.begin(), comments.end(), [](auto const& c) { return c.body == "Who has access?"; });
    ASSERT_NE(found, comments.end());
    auto comment = found->id;
    ASSERT_TRUE(alice.click_id(fmt::format("comment-delete-{}", comment)));
    ASSERT_TRUE(alice.click("Delete"));
    ASSERT_TRUE(bob.run_until([&] { return !bob.shows("Who has access?"); }));
    ASSERT_TRUE(alice.run_until([&] { return !alice.shows("Who has access?"); }));
}

}
}
