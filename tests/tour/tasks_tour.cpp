// The task views in the screen tour: the room's Tasks section with lists,
// the new-list form, cards in a timeline, a list with every kind of task,
// an open task with its comments, and the assignee picker.

#include "tour/tour.h"

#include "ui/core/context.h"
#include "ui/core/frame.h"
#include "ui/core/panels.h"
#include "ui/kit/palette.h"
#include "views/tasks/item_detail.h"
#include "views/tasks/room_tasks.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_scene.h"

#include <gtest/gtest.h>

namespace {

using task_scene::comment;
using task_scene::task;

// The first room of the demo open, with its lists: a launch checklist with
// every kind of task, groceries and an empty list.
void with_lists(app::App& app)
{
    // The account and its rooms have to exist before anything below: at(0) throws when there is no
    // room, and me is dereferenced.
    tour::demo::signed_in(app);
    auto room = app.account.rooms.at(0).id;
    app.conversation.open_chat = app::ChatTarget::room(room);
    auto const& me = *app.account.me;
    records::MemberInfo self;
    self.id = me.id;
    self.name = me.name;
    records::MemberInfo bob;
    bob.id = 2;
    bob.name = "Bob Lane";
    records::MemberInfo carol;
    carol.id = 3;
    carol.name = "Carol Stone";
    records::MemberInfo gustavo;
    gustavo.id = 4;
    gustavo.name = "Gustavo Fern\u00E1ndez-Villanueva de la Cruz";
    // Replaces the whole member list. The ids 2, 3 and 4 correspond to the assignee keys "db-2",
    // "db-3" and "db-4" used on the tasks.
    app.account.room_members = { self, bob, carol, gustavo };

    auto launch_done = task(10, "Write the announcement", "done");
    auto installer = task(11, "Test the installer on a clean machine, with and without an older version installed");
    // Only the id is set here, without an assignee name, while the booked task below has both. The
    // name for "db-3" is in the member list, as Carol Stone.
    installer.assignee_id = "db-3";
    installer.comment_count = 3;
    auto booked = task(12, "Book the room", "blocked");
    booked.note = "Waiting for the facilities team";
    booked.assignee_id = "db-2";
    booked.assignee_name = "Bob Lane";
    auto slides = task(13, "Slides \U0001F4CA for the demo");
    slides.comment_count = 1;
    records::TaskList launch;
    launch.id = 1;
    launch.room_id = room;
    launch.title = "Launch checklist";
    launch.created_by = app.account.my_key;
    // The items are copied in, so changes to the four task variables after this line would not
    // reach the list.
    launch.items = { launch_done, installer, booked, slides };

    records::TaskList groceries;
    groceries.id = 2;
    groceries.room_id = room;
    groceries.title = "Groceries";
    // Gives ids 20 to 26, clear of the launch tasks' 10 to 13. The first two, Milk and Eggs, are
    // done and the other five are open; items[2], used below, is Bread.
    for (int i = 0; i < 7; ++i)
        groceries.items.push_back(task(20 + i, std::vector<std::string> { "Milk", "Eggs", "Bread", "Apples", "Coffee", "Rice", "Tea" }[i], i < 2 ? "done" : "open"));
    // A long name beside a short task: it stays on one line.
    groceries.items[2].assignee_id = "db-4";
    groceries.items[2].assignee_name = gustavo.name;

    records::TaskList empty;
    empty.id = 3;
    empty.room_id = room;
    empty.title = "Ideas";

    // The task state is tied to the room before lists are put in for that room. TasksEmpty
    // dereferences tasks.room after this function, so it must be set by the time it returns.
    app.account.tasks.reset_for_room(room);
    app.account.tasks.replace_lists(room, { launch, groceries, empty });
    app.account.tasks_open = true;
}

// The section in a side column as wide as the room details.
void section(app::App& app, ui::Ui& ui)
{
    // The room details' surface behind the section.
    ui.painter().rect_filled(ui.max_rect(), 0, ui::theme::active_palette().background);
    // Painted after the background and therefore on top of it; swapping the two calls would hide
    // the bar colour.
    ui.painter().rect_filled(ui.max_rect(), 0, ui::theme::active_palette().bar);
    ui::Frame::none().with_inner_margin(ui::Margin::same(16)).show(ui, [&](ui::Ui& inner) {
        // Caps the column at 420: with 1148 available it is 420 wide, and with 300 it stays at
        // 300.
        inner.set_width(std::min(inner.available_width(), 420.0f));
        tasks::room_tasks(app, inner, tasks::OnlySection::Yes);
    });
}

TEST(Tour, TasksSection)
{
    tour::shoot({ "tasks-section", with_lists, section });
}

TEST(Tour, TasksNewListForm)
{
    tour::shoot({ "tasks-new-list",
        [](app::App& app) {
            with_lists(app);
            // A form still being filled in, so it is not among the lists. The lines differ in
            // form, two with "- [ ]" and one numbered.
            app.account.tasks.new_list = app::NewListForm { "Trip to the coast", "- [ ] Tickets\n- [ ] Sun cream\n3. Towels" };
        },
        section });
}

TEST(Tour, TasksEmpty)
{
    tour::shoot({ "tasks-empty",
        [](app::App& app) {
            with_lists(app);
            // Replaces the three lists with none but leaves the room and the open section as
            // with_lists set them.
            app.account.tasks.replace_lists(*app.account.tasks.room, {});
        },
        section });
}

TEST(Tour, TaskCards)
{
    tour::shoot({ "task-cards",
        [](app::App& app) {
            with_lists(app);
            // No list with id 9 was loaded. Marking it as gone gives the third card below a known
            // state.
            app.account.tasks.gone_lists.insert(9);
        },
        [](app::App& app, ui::Ui& ui) {
            ui.painter().rect_filled(ui.max_rect(), 0, ui::theme::active_palette().background);
            ui::Frame::none().with_inner_margin(ui::Margin::same(16)).show(ui, [&](ui::Ui& timeline) {
                timeline.set_item_spacing_y(12);
                // The title is passed beside the id because list 9 has no loaded data from which a
                // title could be read.
                for (auto [id, title] : { std::pair { 1, "Launch checklist" }, std::pair { 2, "Groceries" }, std::pair { 9, "Old plans" } }) {
                    auto card = ui::Frame::none()
                                    .with_fill(ui::theme::active_palette().card)
                                    .with_stroke({ 1, ui::theme::active_palette().border })
                                    .with_rounding(ui::CornerRadii::same(16))
                                    .with_inner_margin(ui::Margin::same(14));
                    card.show(timeline, [&](ui::Ui& inner) {
                        // The 28 is the card's inner margin of 14 on both sides. With 400
                        // available in the timeline the content is 372 wide, and from 408 upwards
                        // it stays at 380.
                        inner.set_width(std::min(timeline.available_width() - 28, 380.0f));
                        tasks::task_list_card(app, inner, id, title);
                    });
                }
            });
        } });
}

TEST(Tour, TaskDetailWithComments)
{
    tour::shoot({ "task-detail",
        [](app::App& app) {
            with_lists(app);
            auto& state = app.account.tasks;
            // Task 12 is the blocked "Book the room". Expansion, comments and the draft below are
            // all stored under the task's id, so the numbers have to agree.
            state.expanded = { 12 };
            // The comments mix two kinds; the "blocked" one repeats the task's note. The last uses
            // my_key, which makes it the signed-in user's own.
            state.comments[12] = {
                comment(1, 12, "comment", "db-2", "Bob Lane", "I asked them on Monday.", "2024-05-01T09:12:00Z"),
                comment(2, 12, "blocked", "db-2", "Bob Lane", "Waiting for the facilities team", "2024-05-01T09:14:00Z"),
                comment(3, 12, "comment", app.account.my_key, "Alice", "Let's chase them tomorrow.", "2024-05-02T16:40:00Z"),
            };
            state.comment_inputs[12] = "I'll call them";
        },
        section });
}

TEST(Tour, TaskStuckNoteAndEditRow)
{
    tour::shoot({ "task-editors",
        [](app::App& app) {
            with_lists(app);
            auto& state = app.account.tasks;
            state.expanded = { 11 };
            // Creates an entry holding no comments, which is not the same as having no entry for
            // the task. The task's own comment_count stays at 3.
            state.comments[11] = {};
            // Three different tasks are in an editing state at once: the stuck note on 11, the
            // text edit on 13 and the delete question on 10, so one picture shows them all.
            state.stuck_note = std::pair { 11, std::string("The test machine is broken") };
            state.editing = std::pair { 13, std::string("Slides for the demo day") };
            state.confirm_delete_item = 10;
        },
        section });
}

TEST(Tour, TaskAssigneePicker)
{
    tour::shoot({ "task-assignee-picker",
        [](app::App& app) {
            with_lists(app);
            app.account.tasks.expanded = { 11 };
            app.account.tasks.comments[11] = {};
        },
        [](app::App& app, ui::Ui& ui) {
            // Opened before the section is drawn, so the picker can show in the same frame. Its id
            // is made from task 11, which the setup has expanded.
            ui.ctx().open_popup(tasks::assignee_popup_id(11));
            section(app, ui);
        } });
}

TEST(Tour, RoomDetailsWithTasks)
{
    tour::shoot({ "room-details-tasks", [](app::App& app) {
        with_lists(app);
        // room_id() can be dereferenced because with_lists opened a room chat. The joined room is
        // set to that same room, so the two agree.
        app.account.joined_room = *app.conversation.open_chat.room_id();
        app.account.tasks.expanded = { 12 };
        app.account.tasks.comments[12] = {};
    } });
}

TEST(Tour, TimelineWithTaskCards)
{
    tour::shoot({ "timeline-task-cards", [](app::App& app) {
        with_lists(app);
        // with_lists opened the tasks section; it is closed again so that the timeline is shown
        // without it.
        app.account.tasks_open = false;
        app.account.joined_room = *app.conversation.open_chat.room_id();
        app.conversation.awaiting_history = false;
        // Messages share sender, day and time and differ by id, text and list. Passing no list
        // makes an ordinary text message.
        auto message = [&](std::string id, std::string text, std::optional<std::int32_t> list) {
            app::TimelineMessage m;
            m.id = std::move(id);
            m.sender_id = "db-2";
            m.sender_name = "Bob Lane";
            m.text = std::move(text);
            m.day_label = "Today";
            m.time_label = "09:41";
            m.ts = "2026-12-26T09:41:00Z";
            m.task_list_id = list;
            return m;
        };
        // List ids 1 and 2 are those with_lists loaded, and the texts repeat their titles.
        app.account.room_messages = {
            message("m1", "Here is what is left before the launch.", std::nullopt),
            message("m2", "Launch checklist", 1),
            message("m3", "Groceries", 2),
        };
    } });
}

}
