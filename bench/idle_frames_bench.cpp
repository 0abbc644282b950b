// How many frames the program runs and presents while nothing changes, and
// what an unchanged frame costs the main thread. The whole App over its
// fakes is drawn by the root view headless, on a manual clock, and frames
// run only when the window's loop would run them: when the views or the
// App ask for one (at once or after a delay, at most 60 a second) and when
// the live session reports its pong every 5 s. A frame counts as presented
// when its paint output differs from the one on screen, as in the shell.
//
// Scenes: signed in and idle at home for 10 minutes, idle in a room of 50
// or 1,000 messages for 10 minutes, and ten rooms of 50 or 1,000 messages
// opened one after the other (each left alone for 15 s before the next).
// Beside the time, what an unchanged frame allocates and how many layers it
// tessellates again.

#include "root_view.h"

#include "ui/core/paint/frame_digest.h"
#include "ui/core/text/font_atlas.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <new>
#include <vector>

namespace {

// Every allocation through operator new, to tell what an unchanged frame
// allocates.
std::atomic<std::uint64_t> g_allocations { 0 };

}

// GCC takes the free() of these replacements for a mismatch with new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop

namespace {

double thread_cpu_seconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The window shell's loop over a headless root view.
class FrameLoop {
public:
    explicit FrameLoop(bench::RootView& view)
        : m_view(view)
    {
    }

    struct Counts {
        int run { 0 };
        int presented { 0 };
        double cpu_seconds { 0 };
        // Main-thread CPU of each frame that showed what was on screen.
        std::vector<double> unchanged_cpu;
        // Allocations and tessellated layers of those frames, in all.
        std::uint64_t unchanged_allocations { 0 };
        std::uint64_t unchanged_layers { 0 };

        Counts& operator+=(Counts const& o)
        {
            run += o.run;
            presented += o.presented;
            cpu_seconds += o.cpu_seconds;
            unchanged_cpu.insert(unchanged_cpu.end(), o.unchanged_cpu.begin(), o.unchanged_cpu.end());
            unchanged_allocations += o.unchanged_allocations;
            unchanged_layers += o.unchanged_layers;
            return *this;
        }
    };

    double now() const { return m_now; }

    // Something the user did: a frame at once.
    void input() { m_due = std::min(m_due, m_now); }

    // Runs the frames the loop would run until `seconds` from now.
    Counts run_for(double seconds)
    {
        Counts counts;
        double const end = m_now + seconds;
        while (true) {
            double due = std::min({ m_due, next_app_request(), m_next_pong });
            if (due > end)
                break;
            step_to(due);
            if (m_next_pong <= m_now) {
                m_view.fakes.net->events.push_back(net::event::ServerMessage {
                    std::make_unique<protocol::ServerMessage>(protocol::server::Pong {}) });
                m_next_pong += 5;
            }
            frame(counts);
        }
        step_to(end);
        return counts;
    }

private:
    // Repaints the App asked of its GUI since the last frame.
    double next_app_request()
    {
        double due = std::numeric_limits<double>::infinity();
        auto& gui = *m_view.fakes.gui;
        if (gui.repaints.load() != m_seen_repaints)
            due = m_frame_end;
        for (std::size_t i = m_seen_delayed; i < gui.delayed_repaints.size(); ++i)
            due = std::min(due, m_frame_end + std::chrono::duration<double>(gui.delayed_repaints[i]).count());
        return due;
    }

    void step_to(double t)
    {
        if (t <= m_now)
            return;
        auto step = std::chrono::duration<double>(t - m_now);
        m_view.fakes.clock->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(step));
        m_view.harness.advance_time(t - m_view.harness.time());
        m_now = t;
    }

    void frame(Counts& counts)
    {
        auto& gui = *m_view.fakes.gui;
        m_seen_repaints = gui.repaints.load();
        m_seen_delayed = gui.delayed_repaints.size();
        double const started = thread_cpu_seconds();
        std::uint64_t const allocations = g_allocations.load(std::memory_order_relaxed);
        std::uint64_t const layers = m_view.harness.ctx().tessellated_layers();
        auto const& out = m_view.harness.frame([&](ui::Ui& root) {
            gui.time = m_view.harness.ctx().time();
            m_view.app->logic(gui);
            ui::draw_root(*m_view.app, root);
        });
        auto& ctx = m_view.harness.ctx();
        // Headless texture ids are never handed out twice; only the atlas
        // changes its pixels under the same id.
        ui::FrameDigest digest = ui::digest_frame(out, { 1180, 780, ctx.fonts().generation() });
        bool const changed = m_screen.changes_screen(digest);
        if (changed)
            m_screen.presented(digest);
        double const spent = thread_cpu_seconds() - started;

        ++counts.run;
        counts.presented += changed ? 1 : 0;
        counts.cpu_seconds += spent;
        if (!changed) {
            counts.unchanged_cpu.push_back(spent);
            counts.unchanged_allocations += g_allocations.load(std::memory_order_relaxed) - allocations;
            counts.unchanged_layers += ctx.tessellated_layers() - layers;
        }
        // The harness moved its clock on by a 60 Hz frame, which is also the
        // shortest time between two frames.
        m_now = m_view.harness.time();
        m_frame_end = m_now;
        m_due = m_now + out.repaint_after;
    }

    bench::RootView& m_view;
    ui::PresentGate m_screen;
    double m_now { 0 };
    double m_frame_end { 0 };
    double m_due { 0 };
    double m_next_pong { 5 };
    int m_seen_repaints { 0 };
    std::size_t m_seen_delayed { 0 };
};

records::ChatEntry entry(std::int32_t room, std::size_t n)
{
    records::ChatEntry e;
    e.id = fmt::format("{:08x}{:016x}", room, 0x6500000000000000ull + n);
    auto sender = bench::sample_sender(n);
    e.sender_id = std::move(sender.id);
    e.sender_name = std::move(sender.name);
    e.ts = fmt::format("2026-12-{:02}T{:02}:{:02}:00Z", 1 + n / 60 % 26, n / 60 % 24, n % 60);
    switch (n % 5) {
    case 0:
        e.message = fmt::format("Plain words about the plan, number {}.", n);
        break;
    case 1:
        e.message = fmt::format("@Member 3 can you look at review {} today?", n);
        break;
    case 2:
        e.message = "\xF0\x9F\x91\x8D\xF0\x9F\x8E\x89 done";
        break;
    case 3:
        e.message = fmt::format("A longer message that wraps over several rows of the bubble, because some people "
                                "write whole paragraphs in one go, number {}.",
            n);
        break;
    default:
        e.message = fmt::format("ok {}", n);
        break;
    }
    return e;
}

template<typename T>
void deliver(bench::RootView& view, T event)
{
    view.fakes.net->events.push_back(std::move(event));
}

void server(bench::RootView& view, protocol::ServerMessage message)
{
    deliver(view, net::event::ServerMessage { std::make_unique<protocol::ServerMessage>(std::move(message)) });
}

// Signed in at home with a list of rooms, connected, the first frames run.
struct Scene {
    explicit Scene(int rooms = 10)
        : loop(view)
    {
        auto& a = *view.app;
        bench::sign_in(a);
        for (int n = 1; n <= rooms; ++n) {
            records::RoomInfo room;
            room.id = n;
            room.name = fmt::format("Room number {}", n);
            room.is_member = true;
            room.last_activity = "2026-12-26T09:41:00Z";
            a.account.rooms.push_back(room);
        }
        view.harness.move_pointer({ 1100, 700 });
        loop.input();
        loop.run_for(10);
    }

    // What the user and the service do when a room is opened from home.
    void open_room(std::int32_t id, std::size_t messages)
    {
        auto& a = *view.app;
        a.open_room(a.account.rooms.at(static_cast<std::size_t>(id - 1)));
        loop.input();
        loop.run_for(0.05);
        server(view, protocol::server::RoomJoinSuccess { id, false });
        std::vector<records::ChatEntry> history;
        history.reserve(messages);
        for (std::size_t n = 0; n < messages; ++n)
            history.push_back(entry(id, n));
        server(view, protocol::server::RoomHistory { id, std::move(history), false, std::nullopt });
        deliver(view, net::event::RoomMembers { id, {} });
        deliver(view, net::event::Pins { id, {} });
        deliver(view, net::event::TaskLists { id, {} });
        view.fakes.gui->request_repaint();
    }

    bench::RootView view;
    FrameLoop loop;
};

void report(benchmark::State& state, FrameLoop::Counts counts, double minutes)
{
    auto& u = counts.unchanged_cpu;
    std::sort(u.begin(), u.end());
    double mean = 0;
    for (double s : u)
        mean += s;
    mean = u.empty() ? 0 : mean / static_cast<double>(u.size());
    state.counters["frames_run/min"] = counts.run / minutes;
    state.counters["presented/min"] = counts.presented / minutes;
    state.counters["unchanged_us"] = mean * 1e6;
    state.counters["unchanged_p50_us"] = u.empty() ? 0 : u[u.size() / 2] * 1e6;
    state.counters["cpu_s/min"] = counts.cpu_seconds / minutes;
    double const unchanged = u.empty() ? 1 : static_cast<double>(u.size());
    state.counters["unchanged_allocs"] = static_cast<double>(counts.unchanged_allocations) / unchanged;
    state.counters["unchanged_layers"] = static_cast<double>(counts.unchanged_layers) / unchanged;
}

void BM_IdleAtHome(benchmark::State& state)
{
    for (auto _ : state) {
        Scene scene;
        double const minutes = 10;
        report(state, scene.loop.run_for(minutes * 60), minutes);
    }
}
BENCHMARK(BM_IdleAtHome)->Iterations(1)->Unit(benchmark::kMillisecond);

// At 50 and 1,000 messages: an unchanged frame should cost the same.
void BM_IdleInRoom(benchmark::State& state)
{
    auto const messages = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Scene scene;
        scene.open_room(1, messages);
        scene.loop.run_for(30);
        double const minutes = 10;
        report(state, scene.loop.run_for(minutes * 60), minutes);
    }
}
BENCHMARK(BM_IdleInRoom)->Arg(50)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten rooms one after the other; the figures are per room opened.
void BM_OpenTenRooms(benchmark::State& state)
{
    auto const messages = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Scene scene;
        FrameLoop::Counts counts;
        for (std::int32_t id = 1; id <= 10; ++id) {
            scene.open_room(id, messages);
            counts += scene.loop.run_for(15);
        }
        report(state, counts, 15.0 / 60 * 10);
        state.counters["frames_run/room"] = counts.run / 10.0;
        state.counters["presented/room"] = counts.presented / 10.0;
        state.counters["cpu_s/room"] = counts.cpu_seconds / 10.0;
    }
}
BENCHMARK(BM_OpenTenRooms)->Arg(50)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
