// The frame cost of the home dashboard as the root view draws it over a
// headless App, wide (three columns) and narrow (the Contacts tab), with
// 20 and with 2,000 rooms, conversations and contacts. Only the rows in
// view are laid out, so the ratios at the end stay near 1.

#include "ratio_report.h"
#include "root_view.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

enum class Width {
    Wide,
    Narrow,
};

struct Dashboard : bench::RootView {
    Dashboard(std::size_t count, Width width)
        : RootView(width == Width::Wide ? ui::Vec2 { 1300, 780 } : ui::Vec2 { 560, 780 })
    {
        auto& a = *app;
        bench::sign_in(a);
        if (width == Width::Narrow)
            a.home_tab = app::HomeTab::Contacts;
        for (std::size_t i = 0; i < count; ++i) {
            auto n = static_cast<std::int32_t>(i + 2);
            records::RoomInfo room;
            room.id = n;
            room.name = fmt::format("Room number {}", n);
            room.unread = i % 3 == 0;
            room.is_new = i % 7 == 0;
            room.last_activity = "2026-12-26T09:41:00Z";
            a.account.rooms.push_back(room);

            records::ConversationSummary c;
            c.peer_id = fmt::format("db-{}", n);
            c.peer_name = fmt::format("Person {}", n);
            c.last_message = "See you at the stand-up tomorrow, bring the notes";
            c.last_ts = "2026-12-26T09:30:00Z";
            c.unread_count = i % 4 == 0 ? 2 : 0;
            a.account.conversations.push_back(c);

            records::ContactRow row;
            row.id = n;
            row.user_id = n;
            row.name = fmt::format("Person {}", n);
            row.username = fmt::format("person{}", n);
            row.status = i % 10 == 0 ? "pending" : "accepted";
            row.direction = i % 20 == 0 ? "incoming" : "outgoing";
            row.online = i % 2 == 0;
            if (i % 5 == 0)
                row.nickname = fmt::format("P{}", n);
            a.account.contacts.push_back(row);
        }
    }
};

void dashboard_frame(benchmark::State& state, Width width)
{
    Dashboard dashboard(static_cast<std::size_t>(state.range(0)), width);
    dashboard.harness.move_pointer({ 400, 300 });
    // The first frames bake the glyphs and rasterise the icons.
    for (int i = 0; i < 8; ++i)
        dashboard.frame();
    for (auto _ : state)
        dashboard.frame();
}

void wide(benchmark::State& state) { dashboard_frame(state, Width::Wide); }
void narrow(benchmark::State& state) { dashboard_frame(state, Width::Narrow); }

}

BENCHMARK(wide)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(narrow)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "wide/2000", "wide/20", "wide dashboard, 2,000 vs 20 of each" },
            { "narrow/2000", "narrow/20", "narrow contacts tab, 2,000 vs 20" },
        });
}
