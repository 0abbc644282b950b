// The frame cost of the admin panel as the root view draws it over a
// headless App: the wide Rooms, Users and Active Users tables and the
// narrow user cards, with 100 and with 10,000 rows in every list. Only the
// rows in view are laid out and what the tabs derive from the lists is
// kept between frames, so the ratios at the end stay near 1.

#include "ratio_report.h"
#include "root_view.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

enum class Width {
    Wide,
    Narrow,
};

std::vector<json::JsonValue> rooms(std::size_t count)
{
    std::vector<json::JsonValue> rows;
    for (std::size_t i = 0; i < count; ++i) {
        auto id = static_cast<std::int64_t>(i + 1);
        rows.push_back(json::JsonValue::object({ { "id", id }, { "name", fmt::format("Room number {}", id) },
            { "is_private", i % 3 == 0 }, { "max_capacity", std::int64_t { 50 } }, { "creator_name", "Alice Martin" },
            { "creator_username", "alice" }, { "can_delete", true } }));
    }
    return rows;
}

std::vector<json::JsonValue> users(std::size_t count)
{
    std::vector<json::JsonValue> rows;
    for (std::size_t i = 0; i < count; ++i) {
        auto id = static_cast<std::int64_t>(i + 1);
        rows.push_back(json::JsonValue::object({ { "id", id }, { "name", fmt::format("Person {}", id) },
            { "username", fmt::format("person{}", id) }, { "email", fmt::format("person{}@example.test", id) },
            { "role", i % 10 == 0 ? "admin" : "user" } }));
    }
    return rows;
}

std::vector<json::JsonValue> sessions(std::size_t count)
{
    std::vector<json::JsonValue> rows;
    for (std::size_t i = 0; i < count; ++i) {
        auto id = static_cast<std::int64_t>(i + 1);
        rows.push_back(json::JsonValue::object({ { "room_id", static_cast<std::int64_t>(i % 40 + 1) },
            { "name", fmt::format("Person {}", id) }, { "ws_id", fmt::format("ws-{}", id) }, { "db_id", id } }));
    }
    return rows;
}

struct Panel : bench::RootView {
    Panel(std::size_t count, Width width, app::AdminTab tab)
        : RootView(width == Width::Wide ? ui::Vec2 { 1180, 780 } : ui::Vec2 { 560, 780 })
    {
        auto& a = *app;
        bench::sign_in(a).role = "superadmin";
        a.account.admin_open = true;
        a.account.admin_tab = tab;
        a.replace_admin_list("rooms", rooms(count));
        a.replace_admin_list("users", users(count));
        a.replace_admin_list("active-users", sessions(count));
    }
};

void panel_frame(benchmark::State& state, Width width, app::AdminTab tab)
{
    Panel panel(static_cast<std::size_t>(state.range(0)), width, tab);
    panel.harness.move_pointer({ 700, 300 });
    // The first frames bake the glyphs, rasterise the icons and derive the
    // tabs' rows once.
    for (int i = 0; i < 8; ++i)
        panel.frame();
    for (auto _ : state)
        panel.frame();
}

void rooms_wide(benchmark::State& state) { panel_frame(state, Width::Wide, app::AdminTab::Rooms); }
void users_wide(benchmark::State& state) { panel_frame(state, Width::Wide, app::AdminTab::Users); }
void active_wide(benchmark::State& state) { panel_frame(state, Width::Wide, app::AdminTab::ActiveUsers); }
void users_narrow(benchmark::State& state) { panel_frame(state, Width::Narrow, app::AdminTab::Users); }

}

BENCHMARK(rooms_wide)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(users_wide)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(active_wide)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(users_narrow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "rooms_wide/10000", "rooms_wide/100", "wide rooms table, 10,000 vs 100 rows" },
            { "users_wide/10000", "users_wide/100", "wide users table, 10,000 vs 100 rows" },
            { "active_wide/10000", "active_wide/100", "active users in 40 rooms, 10,000 vs 100 sessions" },
            { "users_narrow/10000", "users_narrow/100", "narrow user cards, 10,000 vs 100" },
        });
}
