// The frame cost of the message list over a headless App: an open room of
// 50 and of 10,000 mixed messages in the same window (only the rows in view
// are laid out, so the ratio stays near 1), 200 mixed messages in view at
// once in a very tall window, a fixed wheel script from the newest to the
// oldest of 10,000 messages (slowest frames reported), the memory a loaded
// message costs the App and the list together, and frames with outlandish
// messages in view (a megabyte of text, 10,000 emoji, one endless word).

#include "ui/core/virtual_list.h"
#include "views/chat/message_list.h"

#include "ratio_report.h"
#include "root_view.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

// Live heap bytes, for the memory a loaded message costs. Every allocation
// carries its size in front of it.
namespace {
std::atomic<std::int64_t> live_bytes { 0 };
constexpr std::size_t header = alignof(std::max_align_t);
}

void* operator new(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    live_bytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    return block + header;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - header;
    live_bytes.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Ten kinds of message in turn, as a busy room has them.
app::TimelineMessage mixed(std::size_t n)
{
    app::TimelineMessage m;
    m.id = fmt::format("{:024x}", 0x6500000000000000ull + n);
    auto sender = bench::sample_sender(n);
    m.sender_id = std::move(sender.id);
    m.sender_name = std::move(sender.name);
    m.mine = sender.mine;
    m.day_label = fmt::format("2026-{:02}-{:02}", 1 + n / 2800 % 12, 1 + n / 100 % 28);
    m.time_label = fmt::format("{:02}:{:02}", n / 60 % 24, n % 60);
    switch (n % 10) {
    case 0:
        m.text = fmt::format("Plain words about the plan, number {}.", n);
        break;
    case 1:
        m.text = fmt::format("@Member 3 can you look at https://example.org/review/{} today?", n);
        break;
    case 2:
        m.text = "\xF0\x9F\x91\x8D\xF0\x9F\x8E\x89";
        break;
    case 3:
        m.text = fmt::format("Replying to that one, number {}", n);
        m.reply_to = records::ReplyRef { "quoted", "Member 4", "What the quoted message said,\nover two lines" };
        break;
    case 4:
        m.text = fmt::format("A correction, number {}", n);
        m.edited = true;
        break;
    case 5:
        m.deleted = true;
        break;
    case 6:
        m.is_call = true;
        m.text = "Call \xC2\xB7 4:12";
        break;
    case 7:
        m.text = fmt::format("A longer message that wraps over several rows of the bubble, because some people write "
                             "whole paragraphs in one go and the list must still be quick to draw, number {}.",
            n);
        break;
    case 8:
        m.text = fmt::format("Done \xE2\x9C\x85 and pushed, number {}", n);
        break;
    default:
        m.text = fmt::format("ok {}", n);
        break;
    }
    return m;
}

app::Timeline room_of(std::size_t count)
{
    app::Timeline t;
    t.reserve(count);
    for (std::size_t n = 0; n < count; ++n)
        t.push_back(mixed(n));
    return t;
}

// The message list alone, in the root view's scene.
struct Room : bench::RootView {
    explicit Room(app::Timeline messages, ui::Vec2 size = { 1180, 780 })
        : RootView(size)
    {
        auto& a = *app;
        bench::sign_in(a);
        a.account.joined_room = 7;
        a.conversation.open_chat = app::ChatTarget::room(7);
        for (int i = 2; i < 7; ++i) {
            records::UserData u;
            u.name = fmt::format("Member {}", i);
            a.account.room_users.push_back(u);
        }
        a.account.room_messages = std::move(messages);
        a.account.room_has_more = false;
        a.conversation.scroll_to_bottom = true;
        harness.move_pointer({ 600, 400 });
        // The first frames bake the glyphs, rasterise the icons and let the
        // forced following end.
        for (int i = 0; i < 8; ++i)
            frame();
        harness.advance_time(2);
        frame();
    }
    void frame()
    {
        harness.frame([&](ui::Ui& root) {
            fakes.gui->time = harness.ctx().time();
            chat::message_list(*app, root, chat::InRoom::Yes);
        });
    }
};

// A frame at the newest message with the pointer resting on a row.
void BM_RoomFrame(benchmark::State& state)
{
    Room room(room_of(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        room.frame();
}
BENCHMARK(BM_RoomFrame)->Arg(50)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 200 or more mixed messages in view at once.
void BM_TwoHundredInView(benchmark::State& state)
{
    Room room(room_of(400), { 1180, 14000 });
    // The list is the root region's "messages".
    auto const list_id = ui::Id::make("root").with("messages");
    auto const& a = *room.app;
    double const top = a.conversation.list_offset;
    double const bottom = top + room.harness.ctx().screen_rect().height();
    std::size_t in_view = 0;
    for (auto const& m : a.account.room_messages) {
        auto place = ui::VirtualList::place_of(room.harness.ctx(), list_id, ui::Id::make(m.id));
        in_view += place && place->top >= top && place->top + place->height <= bottom;
    }
    for (auto _ : state)
        room.frame();
    state.counters["messages_in_view"] = static_cast<double>(in_view);
}
BENCHMARK(BM_TwoHundredInView)->Unit(benchmark::kMicrosecond);

// The same wheel movement every frame from the newest message to the
// oldest; rows are measured for the first time on the way.
void BM_WheelThroughHistory(benchmark::State& state)
{
    std::vector<double> frame_ms;
    for (auto _ : state) {
        state.PauseTiming();
        Room room(room_of(10000));
        state.ResumeTiming();
        for (int i = 0; i < 20000; ++i) {
            room.harness.scroll({ 0, 240 });
            auto start = std::chrono::steady_clock::now();
            room.frame();
            frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (room.app->conversation.list_offset <= 0)
                break;
        }
    }
    std::sort(frame_ms.begin(), frame_ms.end());
    auto at = [&](double q) { return frame_ms[std::min(frame_ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(frame_ms.size())))]; };
    state.counters["frames"] = static_cast<double>(frame_ms.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = frame_ms.back();
}
BENCHMARK(BM_WheelThroughHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a loaded message costs: the App's copy, then what the list keeps
// per row once every row has been in view (cached heights and keys).
void BM_MemoryPerMessage(benchmark::State& state)
{
    constexpr std::size_t count = 10000;
    double app_bytes = 0;
    double list_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Room room(room_of(0));
        auto before = live_bytes.load();
        room.app->account.room_messages = room_of(count);
        auto loaded = live_bytes.load();
        room.app->conversation.scroll_to_bottom = true;
        room.frame();
        room.harness.advance_time(2);
        for (int i = 0; i < 20000 && room.app->conversation.list_offset > 0; ++i) {
            room.harness.scroll({ 0, 2000 });
            room.frame();
        }
        auto walked = live_bytes.load();
        app_bytes = static_cast<double>(loaded - before) / count;
        list_bytes = static_cast<double>(walked - loaded) / count;
        state.ResumeTiming();
    }
    state.counters["app_bytes_per_message"] = app_bytes;
    state.counters["list_bytes_per_message"] = list_bytes;
}
BENCHMARK(BM_MemoryPerMessage)->Iterations(1)->Unit(benchmark::kMillisecond);

std::string repeated(std::string_view part, std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + part.size());
    while (out.size() < bytes)
        out += part;
    return out;
}

// A frame with one outlandish message at the bottom of the view.
void bad_input_frame(benchmark::State& state, std::string text)
{
    auto messages = room_of(50);
    messages.back() = mixed(49);
    messages.back().deleted = false;
    messages.back().is_call = false;
    messages.back().text = std::move(text);
    Room room(std::move(messages));
    for (auto _ : state)
        room.frame();
}
void BM_MegabyteMessage(benchmark::State& state)
{
    bad_input_frame(state, repeated("All work and no play makes a long message. ", 1 << 20));
}
void BM_TenThousandEmoji(benchmark::State& state) { bad_input_frame(state, repeated("\xF0\x9F\x98\x80", 40000)); }
void BM_EndlessWord(benchmark::State& state) { bad_input_frame(state, std::string(5000, 'w')); }
BENCHMARK(BM_MegabyteMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenThousandEmoji)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndlessWord)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "BM_RoomFrame/10000", "BM_RoomFrame/50", "room frame, 10,000 vs 50 messages" },
        });
}
