/*
 * Drives a live session over a fake transport and checks the events it posts, the frames it writes
 * and the way it reconnects. Harness starts the session on a real runtime with a fake socket,
 * recording hooks, a reconnect signal and a clock the test can push forward. The test then scripts
 * the connections, sends through the outgoing queue and waits on the log for what the session
 * reports. Both sides run at the same time, so a check comes after a wait that proves the step
 * before it is done. Closing the outgoing queue is what ends a session. The URL, pause and excerpt
 * functions are tested directly, without a harness.
 */
#include "net/runtime.h"
#include "net/session.h"

#include "support/events.h"
#include "support/fake_ws.h"

#include "log/log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nettest::EventLog;
using protocol::ClientMessage;
namespace client = protocol::client;

// Plays the call engine for the session: it hands out call_id, counts the socket_back notices and
// notes the variant index of each routed message. The mutex guards the other fields, while
// socket_back is atomic because it is read without the lock. Tests set call_id before the session
// starts.
class RecordingCallHooks final : public net::CallHooks {
public:
    std::optional<std::string> active_call_id() override
    {
        std::lock_guard lock(mutex);
        return call_id;
    }
    void notify_socket_back() override { ++socket_back; }
    void route_server_message(protocol::ServerMessage const& message) override
    {
        // A unique_lock, because the wait below must give the mutex up while it blocks; open_gate
        // needs that mutex to lift the gate.
        std::unique_lock lock(mutex);
        routed.push_back(message.index());
        // A closed gate holds the session's strand inside the first message
        // that reaches it.
        if (gate_closed) {
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !gate_closed; });
        }
    }
    void close_gate()
    {
        std::lock_guard lock(mutex);
        gate_closed = true;
    }
    void open_gate()
    {
        std::lock_guard lock(mutex);
        gate_closed = false;
        changed.notify_all();
    }
    bool wait_entered()
    {
        std::unique_lock lock(mutex);
        // The predicate is looked at before sleeping, so a message that reached the gate before
        // this call is not missed. After five seconds without one the result is false.
        return changed.wait_for(lock, 5s, [&] { return entered; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool gate_closed { false };
    // Set by the first message held at the gate and never cleared, so wait_entered is good for one
    // closing of the gate per object.
    bool entered { false };
    std::optional<std::string> call_id;
    std::atomic<int> socket_back { 0 };
    std::vector<std::size_t> routed;
};

// Timings that keep the tests quick. The pause grows by one pause_unit with each failure in a row,
// up to pause_steps of them: 20 ms after the first, 40 ms after the second and 200 ms from the
// tenth on.
net::Timings fast_timings()
{
    net::Timings t;
    t.connect_timeout = 500ms;
    t.heartbeat = 40ms;
    t.silence_limit = 10s;
    t.pause_unit = 20ms;
    t.pause_steps = 10;
    return t;
}

// Holds what one session needs and outlives it. Plans for the socket and the hooks' call_id must
// be in place before start, since the session begins to connect at once; messages can be sent only
// after start, which creates the outgoing queue.
struct Harness {
    explicit Harness(net::Timings timings = fast_timings())
        : runtime(std::move(*net::Runtime::create()))
        , channel(net::make_channel<net::PostedEvent>())
        , events(channel.first)
        , log(std::move(channel.second))
        , timings(timings)
    {
    }

    ~Harness()
    {
        // The order matters. Closing the queue tells the session to end, and then the runtime goes
        // while the log and the channel still exist. As the first member it would otherwise be
        // destroyed last, after the things its work may still use.
        outgoing.close();
        runtime.reset();
    }

    void start(std::string base_url = "http://127.0.0.1:9", std::string token = "tok")
    {
        // The session gets the receiving half and the test keeps the sending half. The default
        // address is not dialled, as the fake socket takes the URL and records it.
        auto [tx, rx] = net::make_channel<ClientMessage>();
        outgoing = std::move(tx);
        net::spawn_session(runtime->executor(),
            {
                net::EventSink(events, gui),
                std::move(token),
                std::move(base_url),
                "Ann",
                std::move(rx),
                ws,
                hooks,
                reconnect,
                clock,
                timings,
            });
    }

    std::unique_ptr<net::Runtime> runtime;
    // Declared before events and log, which are initialised from its two halves; members are set
    // up in the order of declaration, whatever the initialiser list says.
    std::pair<net::Sender<net::PostedEvent>, net::Receiver<net::PostedEvent>> channel;
    net::Sender<net::PostedEvent> events;
    EventLog log;
    net::Timings timings;
    std::shared_ptr<nettest::CountingGui> gui = std::make_shared<nettest::CountingGui>();
    std::shared_ptr<nettest::FakeWs> ws = std::make_shared<nettest::FakeWs>();
    std::shared_ptr<RecordingCallHooks> hooks = std::make_shared<RecordingCallHooks>();
    std::shared_ptr<net::ReconnectSignal> reconnect = std::make_shared<net::ReconnectSignal>();
    std::shared_ptr<nettest::ManualClock> clock = std::make_shared<nettest::ManualClock>();
    net::Sender<ClientMessage> outgoing;
};

// The frame expected for a chat text. It is built with the protocol's own serializer, so tests
// that use it check order and presence, not the wire form of a chat.
std::string chat(std::string text)
{
    return *protocol::serialize(client::Chat { std::move(text), std::nullopt });
}

TEST(WebsocketUrl, SchemesAndTokens)
{
    struct Case {
        char const* base_url;
        char const* token;
        char const* url;
    };
    // An https or http prefix becomes wss or ws, and /ws?token= is added to the base as it stands.
    // A trailing slash is therefore kept and ends up doubled.
    Case const cases[] = {
        { "https://chat.example", "t1", "wss://chat.example/ws?token=t1" },
        { "http://127.0.0.1:5000", "t1", "ws://127.0.0.1:5000/ws?token=t1" },
        { "https://chat.example/", "t1", "wss://chat.example//ws?token=t1" },
        // The token travels percent-encoded, so '&' or '#' cannot cut it.
        { "https://chat.example", "a&b#c d", "wss://chat.example/ws?token=a%26b%23c%20d" },
        // Only the exact lower-case prefixes are turned around.
        { "HTTPS://chat.example", "t", "HTTPS://chat.example/ws?token=t" },
        { "ftp://chat.example", "t", "ftp://chat.example/ws?token=t" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::websocket_url(c.base_url, c.token), c.url) << c.base_url;
}

TEST(WebsocketUrl, PausesGrowToTheCap)
{
    // With the default timings a step lasts one second and the tenth is the last that grows. Zero
    // failures count as one, 9 gives 9 s, and 10, 11 and four billion all give 10 s, so the
    // largest count must not overflow on its way to the cap.
    net::Timings t;
    std::vector<long> seconds;
    for (std::uint32_t n : { 0u, 1u, 2u, 9u, 10u, 11u, 4000000000u })
        seconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(net::pause_after(n, t)).count());
    EXPECT_EQ(seconds, (std::vector<long> { 1, 1, 2, 9, 10, 10, 10 }));
}

TEST(WebsocketUrl, FrameExcerptCutsAtACharacter)
{
    EXPECT_EQ(net::frame_excerpt("short"), "short");
    // The limit is 64 bytes: of 70 letters 64 stay, and the ellipsis marks that something was cut.
    std::string long_text(70, 'a');
    EXPECT_EQ(net::frame_excerpt(long_text), std::string(64, 'a') + "…");
    // A two-byte character straddling the cut is left out whole.
    std::string accented = std::string(63, 'a') + "é" + std::string(10, 'b');
    // The accented letter takes bytes 64 and 65, so a cut at 64 would go through its middle and
    // leave broken UTF-8. The cut moves back to 63.
    EXPECT_EQ(net::frame_excerpt(accented), std::string(63, 'a') + "…");
    // The server's control characters are escaped after the cut, so the cut
    // still counts the frame's own bytes.
    EXPECT_EQ(net::frame_excerpt("{\"type\":\n\"x\"\x1b[2J"), "{\"type\":\\n\"x\"\\x1B[2J");
    // The line break is byte 64 and so survives the cut; written out as a backslash and an n it
    // makes the excerpt longer than 64.
    EXPECT_EQ(net::frame_excerpt(std::string(63, 'a') + "\nforged line"), std::string(63, 'a') + "\\n…");
}

TEST(Session, OpensWithJoinAndResumesARunningCall)
{
    Harness h;
    h.hooks->call_id = "c-1-2";
    h.start("http://127.0.0.1:9", "a&b");
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    auto written = connection->written(2);
    // At least two, not exactly two: with a heartbeat every 40 ms a Ping may already have
    // followed.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], R"({"type":"Join","name":"Ann"})");
    EXPECT_EQ(written[1], R"({"type":"CallResume","call_id":"c-1-2"})");
    // The engine hears of the session once the resume went out.
    EXPECT_TRUE(h.log.wait_for([&](auto const&) { return h.hooks->socket_back == 1; }));
    EXPECT_EQ(h.ws->urls().at(0), "ws://127.0.0.1:9/ws?token=a%26b");
    ASSERT_TRUE(h.log.wait_for_kind("Connected"));
    EXPECT_EQ(h.log.kinds(), (std::vector<std::string> { "Connecting", "Connected" }));
}

TEST(Session, PostsParsedFramesAndDropsTheRest)
{
    Harness h;
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    // Three of the six frames get through: Pong, the unknown type, which parses as Other, and
    // RoomLeft. Text that is not JSON, a binary frame and a UserChat without its fields are
    // dropped. RoomLeft comes last, so its arrival shows that the connection outlived the bad
    // frames.
    connection->push_text(R"({"type":"Pong"})");
    connection->push_text("this is not JSON");
    connection->push_binary("\x01\x02");
    connection->push_text(R"({"type":"NoSuchKind","x":1})");
    connection->push_text(R"({"type":"UserChat"})");
    connection->push_text(R"({"type":"RoomLeft"})");
    ASSERT_TRUE(h.log.wait_for_kind("ServerMessage", 3));
    // Leaves time for a fourth, unwanted message to turn up before the count is read.
    h.log.settle(50ms);
    auto messages = h.log.all<net::event::ServerMessage>();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<protocol::server::Pong>(*messages[0]->message));
    EXPECT_TRUE(std::holds_alternative<protocol::server::Other>(*messages[1]->message));
    EXPECT_TRUE(std::holds_alternative<protocol::server::RoomLeft>(*messages[2]->message));
    // The session appends to routed from the runtime's side, so the test reads it under the same
    // mutex.
    std::lock_guard lock(h.hooks->mutex);
    EXPECT_EQ(h.hooks->routed.size(), 3u);
    // The bad frames did not end the connection.
    EXPECT_EQ(h.log.count("Disconnected"), 0u);
}

TEST(Session, UnparsedFramesAreLoggedByTheirBeginningOnly)
{
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    auto& logger = logging::logger(logging::net);
    logger.sinks().push_back(sink);
    Harness h;
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    // The line break and the escape character lie within the first 64 bytes and must be escaped in
    // the log. The private ending starts after 138 bytes, far beyond the cut.
    std::string frame = "not JSON:\n2026-12-26 ERROR forged\x1b[0m " + std::string(100, 'x') + " the private ending";
    connection->push_text(frame);
    // Serves as a marker: frames are handled in order, so once the Pong is posted the bad frame
    // before it has been logged.
    connection->push_text(R"({"type":"Pong"})");
    ASSERT_TRUE(h.log.wait_for_kind("ServerMessage"));
    logger.sinks().pop_back();
    auto lines = sink->last_formatted();
    ASSERT_FALSE(lines.empty());
    auto const& line = lines.back();
    EXPECT_NE(line.find("unparsed server message: "), std::string::npos) << line;
    EXPECT_NE(line.find(net::frame_excerpt(frame)), std::string::npos) << line;
    EXPECT_EQ(line.find("private ending"), std::string::npos) << line;
    EXPECT_NE(line.find("not JSON:\\n2026-12-26 ERROR forged\\x1B[0m"), std::string::npos) << line;
    // The first control character found must be the last character of the line, which is the
    // formatter's own line end. The frame can thus not begin a log line of its own.
    EXPECT_EQ(line.find_first_of("\n\x1b", 0), line.size() - 1) << line;
}

TEST(Session, HeartbeatsKeepGoingAndSilenceEndsTheConnection)
{
    Harness h;
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    auto written = connection->written(4);
    ASSERT_GE(written.size(), 4u);
    // Frame 0 is the Join. The three Pings take about 120 ms, far less than the silence limit of
    // 10 s, so the missing answers do no harm yet.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(written[i], R"({"type":"Ping"})");
    EXPECT_EQ(h.log.count("Disconnected"), 0u);

    // The machine slept for an hour: the first heartbeat after the wake-up
    // sees the silence on the boot clock and gives the connection up.
    h.clock->advance(1h);
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected"));
    EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, "no answer from the server");
    ASSERT_TRUE(h.ws->connection(1));
    ASSERT_TRUE(h.log.wait_for_kind("Connected", 2));
    EXPECT_EQ(h.log.kinds(), (std::vector<std::string> { "Connecting", "Connected", "Disconnected", "Connecting", "Connected" }));
}

TEST(Session, AnsweredFramesResetTheSilenceClock)
{
    auto timings = fast_timings();
    timings.silence_limit = 300ms;
    Harness h(timings);
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    // Frames keep arriving for three silence limits: no disconnection.
    for (int i = 0; i < 90; ++i) {
        connection->push_text(R"({"type":"Pong"})");
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(h.log.count("Disconnected"), 0u);
    // Then nothing: given up after more than the limit.
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected"));
    EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, "no answer from the server");
}

TEST(Session, EndsOfAConnectionAndTheirReasons)
{
    struct Case {
        char const* name;
        std::function<void(nettest::FakeConnection&)> end;
        char const* reason;
    };
    Case const cases[] = {
        { "close frame", [](auto& c) { c.push_close(); }, "closed by server" },
        { "read error", [](auto& c) { c.push_error("Connection reset by peer"); }, "Connection reset by peer" },
    };
    for (auto const& c : cases) {
        Harness h;
        h.start();
        auto connection = h.ws->connection(0);
        ASSERT_TRUE(connection);
        c.end(*connection);
        // Waiting for the second Connected lets the whole round pass, from the end through the
        // pause to the new connection. By then the old connection must have been let go.
        ASSERT_TRUE(h.log.wait_for_kind("Connected", 2)) << c.name;
        EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, c.reason) << c.name;
        EXPECT_TRUE(connection->dropped()) << c.name;
    }
}

// The transport cancels a write in flight when the server's Close frame
// comes in, and that failure can reach the session before the read that saw
// the Close: the reason told is still how the connection ended.
TEST(Session, AWriteCutShortByTheEndTellsHowTheConnectionEnded)
{
    struct Case {
        char const* name;
        std::function<void(nettest::FakeConnection&)> end;
        char const* reason;
        std::size_t delivered;
    };
    // The session should prefer the reason the read gives. In the last row the read gives none, so
    // the write's own error is told instead. In the second row the Pong ahead of the close must
    // still be delivered, although the write had already failed.
    Case const cases[] = {
        { "close frame", [](auto& c) { c.push_close(); }, "closed by server", 0 },
        { "a frame, then the close", [](auto& c) {
             c.push_text(R"({"type":"Pong"})");
             c.push_close();
         },
            "closed by server", 1 },
        { "read error", [](auto& c) { c.push_error("Connection reset by peer"); }, "Connection reset by peer", 0 },
        { "the read tells nothing", [](auto&) {}, "Operation canceled", 0 },
    };
    for (auto const& c : cases) {
        auto timings = fast_timings();
        // With a heartbeat this long no Ping gets between the Join, which is write 0, and the
        // chat, which is write 1 and the one stalled below. The long pause keeps the session from
        // reconnecting while the results are read.
        timings.heartbeat = 10s;
        timings.pause_unit = 30s;
        Harness h(timings);
        h.start();
        auto connection = h.ws->connection(0);
        ASSERT_TRUE(connection);
        connection->stall_write(1);
        ASSERT_TRUE(h.log.wait_for_kind("Connected")) << c.name;
        h.outgoing.send(client::Chat { "in flight", std::nullopt });
        ASSERT_TRUE(connection->writes_started(2)) << c.name;
        // The write's failure first, then what the read sees.
        connection->fail_stalled_writes("Operation canceled");
        c.end(*connection);
        ASSERT_TRUE(h.log.wait_for_kind("Disconnected")) << c.name;
        EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, c.reason) << c.name;
        EXPECT_EQ(h.log.count("ServerMessage"), c.delivered) << c.name;
    }
}

TEST(Session, FailedAttemptsPauseLongerEachTime)
{
    auto timings = fast_timings();
    timings.pause_unit = 30ms;
    timings.pause_steps = 3;
    Harness h(timings);
    h.ws->fail_all("Connection refused");
    auto start = std::chrono::steady_clock::now();
    h.start();
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected", 5));
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Pauses of 1, 2, 3 and 3 units lie between the five attempts.
    EXPECT_GE(elapsed, 9 * timings.pause_unit);
    auto kinds = h.log.kinds();
    // Goes through the events in pairs and leaves out a last one without a partner, as a further
    // Connecting may be logged by now.
    for (std::size_t i = 0; i + 1 < kinds.size(); i += 2) {
        EXPECT_EQ(kinds[i], "Connecting");
        EXPECT_EQ(kinds[i + 1], "Disconnected");
    }
    EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, "Connection refused");
}

TEST(Session, TenFailuresInARowThenRecovery)
{
    auto timings = fast_timings();
    timings.pause_unit = 2ms;
    Harness h(timings);
    h.ws->fail_all("Connection refused");
    h.start();
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected", 10));
    EXPECT_EQ(h.log.count("Connected"), 0u);
    h.ws->succeed_again();
    ASSERT_TRUE(h.log.wait_for_kind("Connected"));
    // Not exactly eleven: more attempts can fail between the tenth failure and the moment the
    // socket is told to succeed.
    EXPECT_GE(h.ws->attempts(), 11u);
}

TEST(Session, RetryCutsAPauseShortAndResetsTheCount)
{
    auto timings = fast_timings();
    timings.pause_unit = 30s;
    Harness h(timings);
    // One planned failure; the attempt after it is outside the plan and succeeds.
    h.ws->plan({ net::ConnectFailure { net::ConnectFailure::Kind::TimedOut, "connecting timed out" } });
    h.start();
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected"));
    EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, "connecting timed out");
    // Without Retry the next attempt would wait 30 s.
    h.reconnect->fire();
    // Five seconds are far below the pause of 30 s, so a connection within them can only come from
    // the signal.
    ASSERT_TRUE(h.log.wait_for_kind("Connected", 1, 5s));
}

TEST(Session, RetryWhileConnectedShortensTheNextPauseOnly)
{
    auto timings = fast_timings();
    timings.pause_unit = 30s;
    Harness h(timings);
    h.start();
    auto first = h.ws->connection(0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(h.log.wait_for_kind("Connected"));
    // Two signals leave one stored wake-up, not two. It cuts the pause after the first close; the
    // pause after the second close then runs its 30 s, so the count of attempts stays at two.
    h.reconnect->fire();
    h.reconnect->fire();
    first->push_close();
    auto second = h.ws->connection(1);
    ASSERT_TRUE(second);
    // The stored wake-up is used up: the next pause lasts.
    second->push_close();
    h.log.settle(200ms);
    EXPECT_EQ(h.ws->attempts(), 2u);
    EXPECT_FALSE(h.reconnect->has_stored_wakeup());
}

TEST(Session, MessagesQueuedDuringAPauseLeaveAfterJoinInOrder)
{
    auto timings = fast_timings();
    timings.pause_unit = 30s;
    Harness h(timings);
    h.ws->plan({ net::ConnectFailure { net::ConnectFailure::Kind::Failed, "Connection refused" } });
    h.start();
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected"));
    // Sent while the session sits in its pause. The queue belongs to the session and not to a
    // connection, so the messages wait there for the next one.
    for (auto text : { "one", "two", "three" })
        h.outgoing.send(client::Chat { text, std::nullopt });
    h.reconnect->fire();
    // The failed attempt made no connection, so index 0 belongs to the second attempt.
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    auto written = connection->written(4);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written[0], R"({"type":"Join","name":"Ann"})");
    EXPECT_EQ(written[1], chat("one"));
    EXPECT_EQ(written[2], chat("two"));
    EXPECT_EQ(written[3], chat("three"));
}

TEST(Session, AFailedJoinCountsAsAFailedAttemptWithItsPause)
{
    auto timings = fast_timings();
    timings.pause_unit = 300ms;
    Harness h(timings);
    // Connecting succeeds, but no write is let through, so the Join is the one that fails.
    h.ws->plan({ std::nullopt, 0 });
    auto start = std::chrono::steady_clock::now();
    h.start();
    // Connected is posted before the Join fails, yet the pause still has to follow. Without it a
    // server that accepts and then breaks off would be dialled again and again with no rest.
    ASSERT_TRUE(h.log.wait_for_kind("Connected", 2));
    EXPECT_GE(std::chrono::steady_clock::now() - start, timings.pause_unit);
    auto kinds = h.log.kinds();
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 5),
        (std::vector<std::string> { "Connecting", "Connected", "Disconnected", "Connecting", "Connected" }));
    EXPECT_EQ(h.log.first<net::event::Disconnected>()->reason, "broken pipe");
}

TEST(Session, AMessageThatFailsToSendIsLostButNotTheOnesBehindIt)
{
    auto timings = fast_timings();
    timings.heartbeat = 10s;
    timings.pause_unit = 30s;
    Harness h(timings);
    // One write goes through, which is the Join; the next one fails. The long heartbeat keeps a
    // Ping from being that next write.
    h.ws->plan({ std::nullopt, 1 });
    h.start();
    auto first = h.ws->connection(0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(h.log.wait_for_kind("Connected"));
    // Waits until the Join is out, so that the chat is the write that fails.
    first->written(1);
    h.outgoing.send(client::Chat { "lost", std::nullopt });
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected"));
    h.outgoing.send(client::Chat { "kept", std::nullopt });
    h.reconnect->fire();
    auto second = h.ws->connection(1);
    ASSERT_TRUE(second);
    auto written = second->written(2);
    // The session had taken the lost message from the queue and does not put it back, so the
    // second connection starts with the Join and goes on with the message queued during the pause.
    EXPECT_EQ(written, (std::vector<std::string> { R"({"type":"Join","name":"Ann"})", chat("kept") }));
}

TEST(Session, ClosingTheQueueEndsTheSessionWithoutAnEvent)
{
    Harness h;
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(h.log.wait_for_kind("Connected"));
    auto before = h.log.events().size();
    h.outgoing.close();
    // No event is expected, so there is none to wait for. With a first pause of 20 ms, a session
    // that wrongly carried on would show a second attempt within this time.
    h.log.settle(100ms);
    EXPECT_TRUE(connection->closed_by_client());
    EXPECT_EQ(h.log.events().size(), before);
    EXPECT_EQ(h.ws->attempts(), 1u);
}

TEST(Session, ClosingTheQueueDuringAPauseEndsItAtOnce)
{
    auto timings = fast_timings();
    timings.pause_unit = 30s;
    Harness h(timings);
    h.ws->fail_all("Connection refused");
    h.start();
    ASSERT_TRUE(h.log.wait_for_kind("Disconnected"));
    h.outgoing.close();
    // The signal would start the next attempt at once if the session still listened for it. That
    // the count stays at one shows the closed queue ended the session during its pause.
    h.reconnect->fire();
    h.log.settle(100ms);
    EXPECT_EQ(h.ws->attempts(), 1u);
    EXPECT_EQ(h.log.kinds(), (std::vector<std::string> { "Connecting", "Disconnected" }));
}

TEST(Session, NeitherAFloodOfFramesNorOfMessagesStarvesTheOther)
{
    auto timings = fast_timings();
    timings.heartbeat = 10s;
    Harness h(timings);
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    connection->written(1);
    // Both sources are full at once: 20,000 frames in and 50 messages out.
    constexpr std::size_t flood = 20000;
    constexpr std::size_t messages = 50;
    connection->hold();
    for (std::size_t i = 0; i < flood; ++i)
        connection->push_text(R"({"type":"Pong"})");
    for (std::size_t i = 0; i < messages; ++i)
        h.outgoing.send(client::Chat { std::to_string(i), std::nullopt });
    connection->release();
    // The Join and the 50 messages.
    auto written = connection->written(1 + messages);
    ASSERT_EQ(written.size(), 1 + messages);
    EXPECT_EQ(written.back(), chat(std::to_string(messages - 1)));
    // The last message left after some frames were read, and long before
    // all of them: the two sources took turns.
    auto delivered = connection->delivered_before_writes();
    EXPECT_GT(delivered.back(), 0u);
    // For the last chat, a count of zero would mean that the messages all went first, and one near
    // 20,000 that they waited for the flood.
    EXPECT_LT(delivered.back(), flood / 2);
    ASSERT_TRUE(h.log.wait_for_kind("ServerMessage", flood));
}

TEST(Session, FramesThatArriveTogetherLeaveAsOneBatchInOrder)
{
    Harness h;
    h.start();
    auto connection = h.ws->connection(0);
    ASSERT_TRUE(connection);
    connection->written(1);
    ASSERT_TRUE(h.log.wait_for_kind("Connected"));
    // The first frame is posted on its own; the session is held inside it
    // while ten more arrive, which then go on together.
    h.hooks->close_gate();
    // Whatever fails below, the strand is let go before the run time ends.
    struct Opener {
        // Declared after the harness, so it is destroyed before it. A strand still blocked in the
        // hook would otherwise be in the way when the harness takes the runtime down. Opening an
        // open gate changes nothing.
        RecordingCallHooks& hooks;
        ~Opener() { hooks.open_gate(); }
    } opener { *h.hooks };
    auto user_left = [](int i) { return R"({"type":"UserLeft","id":"u)" + std::to_string(i) + R"("})"; };
    connection->push_text(user_left(0));
    ASSERT_TRUE(h.hooks->wait_entered());
    for (int i = 1; i <= 10; ++i)
        connection->push_text(user_left(i));
    // The ten frames must be with the session before the gate opens; if some came later they could
    // form a batch of their own and add a repaint.
    ASSERT_TRUE(connection->wait_delivered(11));
    // Read while the first frame is still held, before its own repaint. Two are then left, one for
    // that frame and one for the ten others together; a repaint per frame would make eleven.
    int repaints_before = h.gui->repaints;
    h.hooks->open_gate();
    ASSERT_TRUE(h.log.wait_for_kind("ServerMessage", 11));
    EXPECT_EQ(h.gui->repaints - repaints_before, 2);
    std::vector<std::string> ids;
    for (auto const* message : h.log.all<net::event::ServerMessage>()) {
        if (auto const* left = std::get_if<protocol::server::UserLeft>(message->message.get()))
            ids.push_back(left->id);
    }
    ASSERT_EQ(ids.size(), 11u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], "u" + std::to_string(i));
}

}
