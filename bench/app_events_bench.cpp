// The App under a flood of live-session room messages: how many events per
// second App::handle_net_events applies, and how much heap the App holds
// after ten rooms of a thousand messages each (visited one after the other,
// as a user does) and after ten private conversations of a thousand
// messages each (all of which the App keeps).

#include "app/app.h"
#include "app/testing/fakes.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <malloc.h>

namespace {

using namespace app;
using namespace app::testing;

// The length of one timed batch in the flood benchmark. The two memory benchmarks size their load
// with the constants below, and room_count also serves there as the number of private
// conversations.
constexpr std::size_t flood_length = 1000;
constexpr std::int32_t room_count = 10;
constexpr std::size_t messages_per_conversation = 1000;

// Texts differ only in the digits of n, so they are nearly equal in size. At about 70 characters
// each is too long for a small-string buffer and owns a heap block, which the memory counters need
// to see.
std::string text_of(std::size_t n)
{
    return fmt::format("Message number {} with a sentence of ordinary length, like people write.", n);
}

// The event owns its message through a unique_ptr, so it can only be moved, never copied, on its
// way into the queue.
net::NetEvent live(protocol::ServerMessage message)
{
    return net::event::ServerMessage { std::make_unique<protocol::ServerMessage>(std::move(message)) };
}

// A signed-in, connected App in room 1 with twenty people present, its
// window focused so that no notification is raised.
struct Bench {
    // The state is reached through events, in the order a real session gives them: signed in,
    // connected, then the list of people present. Those people are db-100 to db-119, the same ids
    // the message senders below use.
    Bench()
    {
        app = App::create(harness.services());
        app->logic(*harness.gui);
        records::UserInfo me;
        me.id = 1;
        me.name = "Reader";
        apply(net::event::SignedIn { "token", me, "" });
        apply(net::event::Connected {});
        std::vector<records::UserData> users;
        for (int i = 0; i < 20; ++i)
            users.push_back({ fmt::format("db-{}", 100 + i), fmt::format("Member {}", i), "member" });
        apply(live(protocol::server::Users { users }));
    }

    void apply(net::NetEvent event)
    {
        harness.net->events.push_back(std::move(event));
        app->handle_net_events(*harness.gui);
    }

    // Plays the service's part: after the request come the success reply and an empty history
    // page, so the room starts without messages. The commands the fake recorded are dropped so
    // they don't pile up from room to room.
    void join(std::int32_t room)
    {
        app->join_room(room, std::nullopt);
        apply(live(protocol::server::RoomJoinSuccess { room, false }));
        apply(live(protocol::server::RoomHistory { room, {}, false, std::nullopt }));
        harness.net->commands.clear();
    }

    // Queues the messages as the network thread would, without applying them.
    void queue_room_messages(std::size_t first, std::size_t count)
    {
        // Senders cycle through the twenty people present, and the id is n as 24 hex digits: n =
        // 1005 comes from db-105 with an id ending in 3ed.
        for (std::size_t n = first; n < first + count; ++n) {
            harness.net->events.push_back(live(protocol::server::UserChat {
                fmt::format("db-{}", 100 + n % 20), fmt::format("{:024x}", n), text_of(n), std::nullopt }));
        }
    }

    // Drops what the fakes recorded (notifications, commands), so that the
    // heap measured is the App's own.
    void forget_fake_records()
    {
        harness.desktop->toasts = {};
        harness.desktop->toast_senders = {};
        harness.gui->attention_requests = {};
        harness.gui->delayed_repaints = {};
        harness.net->commands = {};
    }

    // Declared before the App so that it is destroyed after it: the App works with the services
    // the harness hands out.
    Harness harness;
    std::unique_ptr<App> app;
};

// Covers the whole process, not just the App, so a reading means something only as the difference
// from an earlier one.
std::size_t heap_in_use()
{
    return mallinfo2().uordblks;
}

void BM_RoomMessageFlood(benchmark::State& state)
{
    Bench bench;
    bench.join(1);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied while the clock is stopped, so every batch starts from an empty list and the
        // cost doesn't grow with the iterations.
        bench.app->account.room_messages.clear();
        bench.queue_room_messages(next, flood_length);
        // Moves on so that no id comes twice: the first batch is 0 to 999, the second 1000 to
        // 1999.
        next += flood_length;
        state.ResumeTiming();
        bench.app->handle_net_events(*bench.harness.gui);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * flood_length));
}
BENCHMARK(BM_RoomMessageFlood)->Unit(benchmark::kMillisecond);

void BM_MemoryAfterTenRooms(benchmark::State& state)
{
    double held = 0;
    double peak_room = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner scope destroys the App before the clock resumes. All the work here is
            // untimed; the counters are the result.
            Bench bench;
            bench.forget_fake_records();
            // Read after sign-in and after the fakes are emptied, so only what the rooms add is
            // counted.
            auto base = heap_in_use();
            for (std::int32_t room = 1; room <= room_count; ++room) {
                bench.join(room);
                // Each room gets its own range of ids: room 1 has 1000 to 1999, room 10 has 10000
                // to 10999.
                bench.queue_room_messages(std::size_t(room) * messages_per_conversation, messages_per_conversation);
                bench.app->handle_net_events(*bench.harness.gui);
                bench.forget_fake_records();
                // The largest growth over the base seen after any room, including whatever is
                // still held from the rooms before it.
                peak_room = std::max(peak_room, static_cast<double>(heap_in_use() - base));
            }
            held = static_cast<double>(heap_in_use() - base);
            benchmark::DoNotOptimize(bench.app->account.room_messages.size());
        }
        state.ResumeTiming();
    }
    state.counters["app_bytes_after_10_rooms"] = held;
    state.counters["app_bytes_one_room_of_1000"] = peak_room;
    // Divides by one room's 1,000 messages, not by all 10,000 received, taking the held heap as
    // the open room's alone.
    state.counters["bytes_per_room_message"] = held / messages_per_conversation;
}
BENCHMARK(BM_MemoryAfterTenRooms)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryAfterTenConversations(benchmark::State& state)
{
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench;
        bench.forget_fake_records();
        auto base = heap_in_use();
        for (int peer = 0; peer < room_count; ++peer) {
            std::string key = fmt::format("db-{}", 100 + peer);
            for (std::size_t n = 0; n < messages_per_conversation; ++n) {
                // The peer is part of the number, so ids stay distinct across conversations: peer
                // 3 with n = 5 gives 3005.
                bench.harness.net->events.push_back(live(protocol::server::UserPrivateMessage {
                    key, fmt::format("{:024x}", peer * messages_per_conversation + n), text_of(n),
                    "2026-01-01T10:00:00.123+00:00", std::nullopt }));
            }
            bench.app->handle_net_events(*bench.harness.gui);
            bench.forget_fake_records();
        }
        held = static_cast<double>(heap_in_use() - base);
        benchmark::DoNotOptimize(bench.app->account.private_messages.size());
        state.ResumeTiming();
    }
    state.counters["app_bytes_after_10x1000_private"] = held;
    // All ten conversations count here, so the divisor is 10,000, unlike the room figure above.
    state.counters["bytes_per_private_message"] = held / (room_count * messages_per_conversation);
}
BENCHMARK(BM_MemoryAfterTenConversations)->Iterations(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
