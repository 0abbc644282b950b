// A room timeline of 10,000 messages: what one message costs in memory, and
// how long it takes to bring a 100-message page into it. Three ways a page
// arrives are measured side by side: an older page put in front (scrolling
// up), a page merged after a reconnect that overlaps the newest messages,
// and a page whose only shared message is its newest (the case where the
// older page messages must land before it).

#include "app/timeline.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

constexpr std::size_t timeline_length = 10'000;
constexpr std::size_t page_length = 100;

// A message as the service sends it most often: a sentence of text, no
// files, no reactions, a few short texts.
records::ChatEntry entry(std::size_t n)
{
    records::ChatEntry e;
    e.id = fmt::format("{:024x}", 0x6500000000000000ull + n);
    e.ts = fmt::format("2026-01-{:02}T{:02}:{:02}:{:02}.123+00:00", 1 + n / 86400 % 28, n / 3600 % 24, n / 60 % 60, n % 60);
    e.sender_id = fmt::format("db-{}", 1000 + n % 17);
    e.sender_name = fmt::format("Member {}", n % 17);
    e.message = fmt::format("Message number {} with a sentence of ordinary length, like people write.", n);
    return e;
}

app::Timeline build(std::size_t first, std::size_t count)
{
    app::Timeline timeline;
    timeline.reserve(count);
    for (std::size_t n = first; n < first + count; ++n)
        timeline.push_back(app::chat_message_from_room_entry(entry(n), "db-1000"));
    return timeline;
}

// The heap a text owns beyond the object itself (none while it fits the
// small-string buffer).
std::size_t heap_of(std::string const& text)
{
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

// What one message holds: the record and everything its texts and lists own.
std::size_t owned_bytes(app::TimelineMessage const& m)
{
    std::size_t bytes = sizeof(m);
    for (auto const* text : { &m.id, &m.sender_id, &m.sender_name, &m.sender_role, &m.text, &m.day_label,
             &m.time_label, &m.ts })
        bytes += heap_of(*text);
    bytes += m.files.capacity() * sizeof(records::FileRef);
    for (auto const& file : m.files)
        bytes += heap_of(file.filename) + heap_of(file.mime);
    bytes += m.reactions.capacity() * sizeof(records::Reaction);
    if (m.reply_to)
        bytes += heap_of(m.reply_to->id) + heap_of(m.reply_to->sender_name) + heap_of(m.reply_to->excerpt);
    return bytes;
}

void BM_TimelineMemory(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto timeline = build(0, timeline_length);
        state.PauseTiming();
        bytes = 0;
        for (auto const& m : timeline)
            bytes += owned_bytes(m);
        benchmark::DoNotOptimize(bytes);
        timeline = {};
        state.ResumeTiming();
    }
    state.counters["bytes_per_message"] = static_cast<double>(bytes) / timeline_length;
    state.counters["sizeof_message"] = sizeof(app::TimelineMessage);
}
BENCHMARK(BM_TimelineMemory)->Unit(benchmark::kMillisecond);

// Brings the page into a fresh copy of the timeline once per iteration;
// copying and freeing the timelines is not what is measured.
template<typename Step>
void run_page_step(benchmark::State& state, app::Timeline const& base, app::Timeline const& page, Step step)
{
    app::Timeline kept;
    app::Timeline incoming;
    for (auto _ : state) {
        state.PauseTiming();
        kept = base;
        incoming = page;
        state.ResumeTiming();
        step(kept, incoming);
        benchmark::DoNotOptimize(kept.data());
    }
}

// Scrolling up: the older page goes in front of the kept timeline.
void BM_PrependOlderPage(benchmark::State& state)
{
    run_page_step(state, build(page_length, timeline_length), build(0, page_length),
        [](app::Timeline& kept, app::Timeline& older) {
            kept.insert(kept.begin(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
        });
}
BENCHMARK(BM_PrependOlderPage)->Unit(benchmark::kMicrosecond);

auto merge_step = [](app::Timeline& kept, app::Timeline& page) {
    auto handed_back = app::merge_history_page(kept, std::move(page));
    benchmark::DoNotOptimize(handed_back);
};

// After a reconnect: the newest 100 messages come again, half of them new.
void BM_MergeReconnectPage(benchmark::State& state)
{
    run_page_step(state, build(0, timeline_length), build(timeline_length - page_length / 2, page_length), merge_step);
}
BENCHMARK(BM_MergeReconnectPage)->Unit(benchmark::kMicrosecond);

// A page whose only shared message is its newest, which is the oldest kept
// one: the 99 others go in front of it.
void BM_MergeOlderPageSharingOne(benchmark::State& state)
{
    run_page_step(state, build(page_length - 1, timeline_length), build(0, page_length), merge_step);
}
BENCHMARK(BM_MergeOlderPageSharingOne)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
