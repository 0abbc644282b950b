// The frame cost of a room's Tasks section over a headless App, with 5
// lists of 20 tasks and with 50 lists of 200, every task closed, and with a
// few tasks open at the top of the view with their comments. Only the rows
// in view are laid out, so the ratios at the end stay near 1 and the frame
// stays well under 2 ms.

#include "views/tasks/room_tasks.h"

#include "ratio_report.h"
#include "root_view.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

// Whether the first three tasks are expanded with comments loaded, or none are.
enum class Open {
    None,
    AFew,
};

// The Tasks section alone, in the root view's scene.
struct Section : bench::RootView {
    // Fills the app's state directly, with one room, its members and lists times tasks_each tasks,
    // so drawing needs no server reply for them.
    Section(std::size_t lists, std::size_t tasks_each, Open open)
    {
        auto& a = *app;
        bench::sign_in(a).role = "admin";
        constexpr std::int32_t room = 3;
        records::RoomInfo info;
        info.id = room;
        info.name = "Project";
        a.account.rooms = { info };
        // Members 2 to 39 cover every assignee id made below, the highest possible being 2 + 29 =
        // 31.
        for (int i = 2; i < 40; ++i) {
            records::MemberInfo m;
            m.id = i;
            m.name = fmt::format("Member {}", i);
            a.account.room_members.push_back(m);
        }
        a.conversation.open_chat = app::ChatTarget::room(room);
        std::vector<records::TaskList> all;
        std::int32_t next = 1;
        // Picked by t % 4, so 20 tasks give 10 open, 5 done and 5 blocked; index 2, the blocked
        // one, also gets a note.
        char const* const statuses[] = { "open", "done", "blocked", "open" };
        for (std::size_t l = 0; l < lists; ++l) {
            records::TaskList list;
            list.id = static_cast<std::int32_t>(l + 1);
            list.room_id = room;
            list.title = fmt::format("List number {}", l + 1);
            for (std::size_t t = 0; t < tasks_each; ++t) {
                records::TaskItem item;
                // Ids run on across lists: with 20 tasks each, list 1 holds 1 to 20 and list 2
                // starts at 21.
                item.id = next++;
                item.list_id = list.id;
                item.text = fmt::format("Task {} of list {}: check the numbers before the review", t + 1, l + 1);
                item.status = statuses[t % 4];
                if (t % 4 == 2)
                    item.note = "Waiting for the figures";
                // Every third task has an assignee: t = 0 gives db-2, t = 3 gives db-5, and t = 30
                // is back at db-2.
                if (t % 3 == 0)
                    item.assignee_id = fmt::format("db-{}", 2 + t % 30);
                item.comment_count = static_cast<std::int64_t>(t % 5);
                list.items.push_back(item);
            }
            all.push_back(std::move(list));
        }
        a.account.tasks.reset_for_room(room);
        a.account.tasks.replace_lists(room, std::move(all));
        if (open == Open::AFew) {
            // Ids 1 to 3 are the first three tasks of the first list, so both sizes open the same
            // rows.
            for (std::int32_t id = 1; id <= 3; ++id) {
                a.account.tasks.expanded.insert(id);
                std::vector<records::TaskComment> comments;
                for (int c = 0; c < 4; ++c) {
                    records::TaskComment comment;
                    // Keeps comment ids distinct across tasks: 10 to 13, 20 to 23 and 30 to 33.
                    comment.id = id * 10 + c;
                    comment.item_id = id;
                    comment.kind = "comment";
                    comment.user_id = "db-2";
                    comment.body = "Looks good to me, one question about the totals";
                    comment.created_at = "2026-12-26T09:30:00Z";
                    comments.push_back(comment);
                }
                a.account.tasks.comments[id] = std::move(comments);
            }
        }
    }
    // Hides the base class's frame, which would draw the whole root view. The clock is set before
    // drawing so that the section sees the harness's current time.
    void frame()
    {
        harness.frame([&](ui::Ui& root) {
            fakes.gui->time = harness.ctx().time();
            tasks::room_tasks(*app, root, tasks::OnlySection::Yes);
        });
    }
};

// Building the section and drawing eight frames happen before the timed loop, so setup and
// first-frame work stay out of the result.
void section_frame(benchmark::State& state, Open open)
{
    Section section(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)), open);
    section.harness.move_pointer({ 300, 300 });
    for (int i = 0; i < 8; ++i)
        section.frame();
    for (auto _ : state)
        section.frame();
}

void closed(benchmark::State& state) { section_frame(state, Open::None); }
void a_few_open(benchmark::State& state) { section_frame(state, Open::AFew); }

}

// The arguments are lists and tasks per list, 100 tasks against 10,000. They also become part of
// the run name, as in "closed/50/200", which the ratios in main look up.
BENCHMARK(closed)->Args({ 5, 20 })->Args({ 50, 200 })->Unit(benchmark::kMicrosecond);
BENCHMARK(a_few_open)->Args({ 5, 20 })->Args({ 50, 200 })->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Each ratio divides the large run's time per iteration by the small one's: 110 µs over 100 µs
    // prints 1.10. If a filter leaves out either run, its row is not printed.
    return bench::run_with_ratios(argc, argv,
        {
            { "closed/50/200", "closed/5/20", "Tasks section, 50 lists of 200 tasks vs 5 of 20" },
            { "a_few_open/50/200", "a_few_open/5/20", "with three tasks open, 50 x 200 vs 5 x 20" },
        });
}
