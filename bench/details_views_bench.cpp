// The frame cost of the room details beside a wide room: the Members
// section with 20 and with 2,000 members, and the Search history section
// with 50 and with 5,000 hits. Only the rows in view are laid out and the
// sorted member rows are kept between frames, so the ratios stay small.

#include "app/app.h"
#include "app/testing/fakes.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/testing/harness.h"
#include "views/root/root.h"

#include "ratio_report.h"

#include "root_view.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

enum class Section {
    Members,
    Search,
};

struct Room : bench::RootView {
    Room(std::size_t count, Section section)
    {
        auto& a = *app;
        bench::sign_in(a);
        records::RoomInfo general;
        general.id = 1;
        general.name = "General";
        general.owner_id = 1;
        a.account.rooms = { general };
        a.conversation.open_chat = app::ChatTarget::room(1);
        a.account.joined_room = 1;
        for (std::size_t i = 0; i < 200; ++i) {
            records::ContactRow row;
            row.id = static_cast<std::int32_t>(i + 1);
            row.user_id = static_cast<std::int32_t>(i + 2);
            row.name = fmt::format("Contact {}", i);
            row.status = "accepted";
            a.account.contacts.push_back(row);
        }
        if (section == Section::Members) {
            a.account.members_open = true;
            for (std::size_t i = 0; i < count; ++i) {
                records::MemberInfo m;
                m.id = static_cast<std::int32_t>(i + 1);
                m.name = fmt::format("Member {}", count - i);
                m.username = fmt::format("member{}", i);
                m.online = i % 3 == 0;
                m.role = i % 50 == 0 ? std::optional<std::string>("admin") : std::nullopt;
                a.account.room_members.push_back(m);
            }
        } else {
            a.account.search_open = true;
            a.account.history_search_text = a.account.history_search_sent = a.account.history_search_shown = "plan";
            for (std::size_t i = 0; i < count; ++i) {
                app::TimelineMessage m;
                m.id = fmt::format("m{}", i);
                m.sender_name = "Bob Stone";
                m.time_label = "09:30";
                m.text = fmt::format("The plan for week {} is on the board, see the notes", i);
                a.account.history_search_results.push_back(m);
            }
        }
    }
};

void details_frame(benchmark::State& state, Section section)
{
    Room room(static_cast<std::size_t>(state.range(0)), section);
    // Over the list, so the hovered row's mute button is drawn as well.
    room.harness.move_pointer({ 1000, 200 });
    for (int i = 0; i < 8; ++i)
        room.frame();
    for (auto _ : state)
        room.frame();
}

void members(benchmark::State& state) { details_frame(state, Section::Members); }
void search(benchmark::State& state) { details_frame(state, Section::Search); }

}

BENCHMARK(members)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(search)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "members/2000", "members/20", "members section, 2,000 vs 20 members" },
            { "search/5000", "search/50", "history search, 5,000 vs 50 hits" },
        });
}
