#include "call/registry.h"

#include "json/writer.h"
#include "support/commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using call_testing::describe_all;
using Strings = std::vector<std::string>;

json::JsonValue parse(std::string_view text)
{
    auto value = json::parse_json_value(text);
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : json::JsonValue();
}

protocol::ServerMessage signal(std::string call_id, std::string kind, std::string_view data)
{
    return protocol::server::CallSignal { std::move(call_id), std::move(kind), parse(data) };
}

protocol::ServerMessage ice(std::string call_id, int n)
{
    return signal(std::move(call_id), "ice", R"({"candidate":"c)" + std::to_string(n) + R"("})");
}

struct Queue {
    Queue()
    {
        auto [tx, rx] = util::make_channel<call::CallCommand>();
        sender = std::move(tx);
        receiver = std::move(rx);
    }
    Strings take() { return describe_all(receiver.drain()); }
    call::CommandSender sender;
    call::CommandReceiver receiver;
};

TEST(ForwardSignal, KindAndDataDecideTheCommand)
{
    struct Case {
        char const* kind;
        char const* data;
        Strings sent;
    };
    Case const cases[] = {
        { "offer", R"({"sdp":"v=0","type":"offer"})", { "sdp offer v=0" } },
        // The kind decides, not the payload's "type".
        { "offer", R"({"sdp":"v=0","type":"answer"})", { "sdp offer v=0" } },
        { "answer", R"({"sdp":"v=1"})", { "sdp answer v=1" } },
        // Unknown kinds with a text "sdp" go on; the engine refuses them.
        { "pranswer", R"({"sdp":"v=2"})", { "sdp pranswer v=2" } },
        { "offer", R"({"type":"offer"})", {} },
        { "offer", R"({"sdp":1})", {} },
        { "answer", "null", {} },
        { "ICE", R"({"candidate":"c"})", {} },
        // "ice" goes on untouched, whatever it holds.
        { "ice", R"({"candidate":"c","x":1})", { R"(ice {"candidate":"c","x":1})" } },
        { "ice", "null", { "ice null" } },
        { "ice", R"("text")", { R"(ice "text")" } },
        { "ice", "[1,2]", { "ice [1,2]" } },
    };
    for (auto const& c : cases) {
        Queue queue;
        call::forward_signal(queue.sender, c.kind, parse(c.data));
        EXPECT_EQ(queue.take(), c.sent) << c.kind << " " << c.data;
    }
}

// An engine that has ended leaves its call installed until the App hears
// of it: signals for that call are dropped there, without an error, and
// are not held for an engine started later.
TEST(ForwardSignal, AGoneEngineDropsSilently)
{
    call::Registry registry;
    Queue gone;
    registry.install("X", gone.sender);
    gone.receiver = call::CommandReceiver();
    ASSERT_TRUE(gone.sender.is_closed());
    EXPECT_NO_THROW(call::forward_signal(gone.sender, "offer", parse(R"({"sdp":"v=0"})")));
    EXPECT_NO_THROW(registry.route_server_message(signal("X", "answer", R"({"sdp":"v=1"})")));
    EXPECT_NO_THROW(registry.route_server_message(ice("X", 1)));
    EXPECT_TRUE(registry.pending().empty()) << "nothing held for later";

    Queue next;
    registry.install("X", next.sender);
    EXPECT_TRUE(next.take().empty()) << "a new engine hears nothing of them";
}

TEST(Registry, SignalsHeldBeforeTheStartComeFirstInArrivalOrder)
{
    call::Registry registry;
    registry.route_server_message(ice("X", 1));
    registry.route_server_message(ice("X", 2));
    registry.route_server_message(ice("Y", 9));
    registry.route_server_message(signal("X", "offer", R"({"sdp":"v=0","type":"offer"})"));
    registry.route_server_message(ice("X", 3));
    EXPECT_EQ(registry.pending().size(), 5u);

    Queue x;
    registry.install("X", x.sender);
    x.sender.send(call::command::SetMuted { true });
    EXPECT_EQ(x.take(),
        (Strings { R"(ice {"candidate":"c1"})", R"(ice {"candidate":"c2"})", "sdp offer v=0", R"(ice {"candidate":"c3"})",
            "muted true" }));
    // Only one call runs at a time: the other call's signal is stale now.
    EXPECT_TRUE(registry.pending().empty());
    EXPECT_EQ(registry.active_call_id(), "X");

    // Later signals go straight to the engine.
    registry.route_server_message(ice("X", 4));
    EXPECT_EQ(x.take(), (Strings { R"(ice {"candidate":"c4"})" }));
}

TEST(Registry, StartWithNothingHeldStillFillsTheSlot)
{
    call::Registry registry;
    EXPECT_EQ(registry.active_call_id(), std::nullopt);
    Queue x;
    registry.install("X", x.sender);
    EXPECT_TRUE(x.take().empty());
    EXPECT_EQ(registry.active_call_id(), "X");
}

TEST(Registry, ASignalForAnotherCallWaitsForItsOwnStart)
{
    call::Registry registry;
    Queue d, c;
    registry.install("d", d.sender);
    registry.route_server_message(ice("c", 1));
    EXPECT_TRUE(d.take().empty());
    ASSERT_EQ(registry.pending().size(), 1u);
    registry.install("c", c.sender);
    EXPECT_EQ(c.take(), (Strings { R"(ice {"candidate":"c1"})" }));
    // Call ids compare whole and case-sensitively.
    registry.route_server_message(ice("C", 2));
    registry.route_server_message(ice("c ", 3));
    EXPECT_TRUE(c.take().empty());
    EXPECT_EQ(registry.pending().size(), 2u);
}

TEST(Registry, AFullListGivesUpItsOldestSignals)
{
    call::Registry registry;
    for (int n = 0; n < 300; ++n)
        registry.route_server_message(ice("never", n));
    auto held = registry.pending();
    ASSERT_EQ(held.size(), call::Registry::pending_limit);
    EXPECT_EQ(json::to_json_text(held.front().data), R"({"candidate":"c44"})");
    EXPECT_EQ(json::to_json_text(held.back().data), R"({"candidate":"c299"})");

    // A full list of a dead call no longer keeps a new call's signals out.
    registry.route_server_message(signal("new", "offer", R"({"sdp":"v=0"})"));
    Queue fresh;
    registry.install("new", fresh.sender);
    EXPECT_EQ(fresh.take(), (Strings { "sdp offer v=0" }));
}

TEST(Registry, EndMessagesHangUpTheRunningCallAndDropItsSignals)
{
    protocol::ServerMessage const ends[] = {
        protocol::server::CallEnded { "X", "hangup" },
        protocol::server::CallRejected { "X" },
        protocol::server::CallAnsweredElsewhere { "X" },
    };
    for (auto const& end : ends) {
        call::Registry registry;
        Queue x;
        registry.install("X", x.sender);
        registry.route_server_message(ice("Z", 1));
        registry.route_server_message(end);
        EXPECT_EQ(x.take(), (Strings { "hangup" }));
        EXPECT_EQ(registry.active_call_id(), std::nullopt);
        EXPECT_EQ(registry.pending().size(), 1u);
        // The App's later release sends a second Hangup into the same queue,
        // which changes nothing.
        registry.release("X", x.sender);
        EXPECT_EQ(registry.active_call_id(), std::nullopt);
    }
}

TEST(Registry, EndMessageForAnotherCallOnlyDropsThatCallsSignals)
{
    call::Registry registry;
    Queue x;
    registry.install("X", x.sender);
    registry.route_server_message(ice("Y", 1));
    registry.route_server_message(ice("Z", 1));
    registry.route_server_message(ice("Y", 2));
    registry.route_server_message(protocol::server::CallRejected { "Y" });
    EXPECT_TRUE(x.take().empty());
    EXPECT_EQ(registry.active_call_id(), "X");
    auto held = registry.pending();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].call_id, "Z");
    // With nothing running or held for it, an end message changes nothing.
    registry.route_server_message(protocol::server::CallEnded { "nobody", "timeout" });
    EXPECT_EQ(registry.active_call_id(), "X");
    EXPECT_EQ(registry.pending().size(), 1u);
}

TEST(Registry, OtherMessagesPassWithoutEffect)
{
    call::Registry registry;
    Queue x;
    registry.install("X", x.sender);
    registry.route_server_message(protocol::server::CallBusy { "X" });
    registry.route_server_message(protocol::server::CallAccepted { "X" });
    EXPECT_TRUE(x.take().empty());
    EXPECT_EQ(registry.active_call_id(), "X");
}

TEST(Registry, ReleaseEmptiesTheSlotOnlyForItsOwnQueue)
{
    call::Registry registry;
    Queue a, b;
    registry.install("A", a.sender);
    // B replaces A without A being told anything.
    registry.install("B", b.sender);
    EXPECT_TRUE(a.take().empty());
    registry.release("A", a.sender);
    EXPECT_EQ(registry.active_call_id(), "B");
    // The queue decides, not the call id: a stale handle of an earlier "B"
    // leaves the running "B" alone.
    Queue earlier_b;
    registry.release("B", earlier_b.sender);
    EXPECT_EQ(registry.active_call_id(), "B");
    registry.release("B", b.sender);
    EXPECT_EQ(registry.active_call_id(), std::nullopt);
}

TEST(Registry, ACallLetGoWithoutEngineLeavesNothingHeld)
{
    call::Registry registry;
    registry.route_server_message(signal("ringing", "offer", R"({"sdp":"v=0"})"));
    registry.route_server_message(ice("ringing", 1));
    registry.route_server_message(ice("other", 1));
    registry.discard_pending("ringing");
    auto held = registry.pending();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].call_id, "other");
}

TEST(Registry, SocketBackReachesOnlyARunningCall)
{
    call::Registry registry;
    registry.notify_socket_back();
    Queue x;
    registry.install("X", x.sender);
    registry.notify_socket_back();
    EXPECT_EQ(x.take(), (Strings { "socket back" }));
    // An engine that ended by itself: the send fails quietly.
    x.receiver = call::CommandReceiver();
    registry.notify_socket_back();
    EXPECT_EQ(registry.active_call_id(), "X");
}

// The network thread routes while the UI thread starts the call: every
// signal reaches the engine exactly once and in order, whichever path it
// takes.
TEST(Registry, StartRacingRoutingLosesAndReordersNothing)
{
    for (int round = 0; round < 20; ++round) {
        call::Registry registry;
        constexpr int count = 3000;
        // Fewer than the pending list holds may wait for the start, so that
        // none is given up to make room.
        constexpr int held_at_most = 200;
        std::atomic<int> sent { 0 };
        std::atomic<bool> installed { false };
        std::thread network([&] {
            for (int n = 0; n < count; ++n) {
                if (n == held_at_most) {
                    while (!installed.load()) { }
                }
                registry.route_server_message(ice("X", n));
                if (n % 7 == 0)
                    registry.route_server_message(ice("Y", n));
                sent.store(n + 1);
            }
        });
        Queue x;
        // Start while the signals are flowing, at a different point each round.
        while (sent.load() < 5 * round) { }
        registry.install("X", x.sender);
        installed.store(true);
        network.join();
        auto got = x.take();
        ASSERT_EQ(got.size(), static_cast<std::size_t>(count)) << "round " << round;
        for (int n = 0; n < count; ++n)
            ASSERT_EQ(got[n], R"(ice {"candidate":"c)" + std::to_string(n) + R"("})") << "round " << round;
        for (auto const& held : registry.pending())
            EXPECT_EQ(held.call_id, "Y");
    }
}

}
