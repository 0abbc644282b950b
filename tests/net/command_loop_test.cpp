/*
 * Runs the network thread against a local service and a fake WebSocket, and checks how sign-in,
 * session and REST tasks affect each other. Commands go in through send, events come back through
 * log(), and the fake connections record the frames written to them. Much of it is about timing:
 * injected delays and short sleeps place a sign-out or a second request in the middle of running
 * work. Results that belong to an earlier sign-in must not show up as events afterwards.
 */
#include "support/fake_ws.h"
#include "support/net_fixture.h"

#include "json/json.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <map>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace command = net::command;
namespace client = protocol::client;
namespace event = net::event;

// The expected frames are made with the client's own serializer, so these tests check which
// messages leave and in what order, not how they are encoded.
std::string text_of(protocol::ClientMessage const& message)
{
    return *protocol::serialize(message);
}

class CommandLoop : public nettest::NetFixture {
protected:
    // The base set-up has to run before the network thread is started with the fake connector.
    void SetUp() override
    {
        NetFixture::SetUp();
        start_net(nettest::quick_timings(), ws);
    }

    void ws_send(protocol::ClientMessage message) { send(command::Ws { std::move(message) }); }

    // Shared with the network side, so the test can still inspect connections after the session
    // has ended. As a member initializer it exists before SetUp passes it on.
    std::shared_ptr<nettest::FakeWs> ws = std::make_shared<nettest::FakeWs>();
};

TEST_F(CommandLoop, CallMessagesWaitForTheSessionAndLeaveInOrder)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    // These four kinds are kept until a session exists. The Chat, CallInvite and CallResume sent
    // between them below are not kept, and so are missing from the expected frames.
    protocol::ClientMessage const held[] = {
        client::CallSignal { "c-1", "offer", json::JsonValue::object({ { "sdp", "v=0" } }) },
        client::CallAccept { "c-1" },
        client::CallReject { "c-2" },
        client::CallHangup { "c-1" },
    };
    ws_send(held[0]);
    ws_send(client::Chat { "lost", std::nullopt });
    ws_send(held[1]);
    ws_send(client::CallInvite { "db-2", "c-3" });
    ws_send(client::CallResume { "c-1" });
    ws_send(held[2]);
    ws_send(held[3]);
    send(command::Connect { "Alice Example" });
    ws_send(client::Chat { "after", std::nullopt });
    auto connection = ws->connection(0);
    ASSERT_TRUE(connection);
    // Six frames are awaited: the Join, the four held messages and the chat sent after Connect.
    auto written = connection->written(6);
    std::vector<std::string> expected { R"({"type":"Join","name":"Alice Example"})" };
    for (auto const& message : held)
        expected.push_back(text_of(message));
    expected.push_back(text_of(client::Chat { "after", std::nullopt }));
    // The size is checked first because resize would pad a short list with empty strings. Cutting
    // a longer one leaves out frames the session may add by itself after these.
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

TEST_F(CommandLoop, SignOutDiscardsHeldMessages)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    // Sent without a session, so it is held. The sign-out has to discard it even though the same
    // account signs in again.
    ws_send(client::CallHangup { "c-1" });
    send(command::SignOut {});
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    send(command::Connect { "Alice Example" });
    ws_send(client::Chat { "fresh", std::nullopt });
    auto connection = ws->connection(0);
    ASSERT_TRUE(connection);
    auto written = connection->written(2);
    EXPECT_EQ(written, (std::vector<std::string> { R"({"type":"Join","name":"Alice Example"})", text_of(client::Chat { "fresh", std::nullopt }) }));
}

TEST_F(CommandLoop, RestAndConnectAreDroppedWhileSignedOut)
{
    send(command::Rest { net::rest::LoadRooms {} });
    send(command::Connect { "Nobody" });
    ws_send(client::Chat { "nobody hears", std::nullopt });
    // Nothing is expected to happen, so there is no event to wait for and the test gives the
    // thread a fixed time instead.
    log().settle(300ms);
    EXPECT_TRUE(log().events().empty());
    EXPECT_EQ(ws->attempts(), 0u);
}

TEST_F(CommandLoop, OneLiveSessionAtATime)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    send(command::Connect { "Alice Example" });
    // Queued right behind the first Connect, so it may be handled before the session is up. It
    // must not open a second connection in that case either.
    send(command::Connect { "Alice Example" });
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    // A second sign-in leaves the running session alone.
    ASSERT_TRUE(sign_in("bob", "bob-pass"));
    send(command::Connect { "Bob Example" });
    log().settle(200ms);
    EXPECT_EQ(ws->attempts(), 1u);
}

TEST_F(CommandLoop, SignOutClosesTheSessionAndSilencesIt)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    send(command::Connect { "Alice Example" });
    auto connection = ws->connection(0);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    // Shows that frames do reach the event log while signed in. Without this step, the missing
    // events after the sign-out would prove nothing.
    connection->push_text(R"({"type":"Pong"})");
    ASSERT_TRUE(log().wait_for_kind("ServerMessage"));

    // A frame that arrives just before the sign-out but is drained after it
    // belongs to the old sign-in and must not reach the App.
    connection->push_text(R"({"type":"RoomLeft"})");
    // Gives the frame time to get from the session into the event queue, which the test does not
    // read until after the sign-out.
    std::this_thread::sleep_for(100ms);
    send(command::SignOut {});
    connection->push_text(R"({"type":"RoomLeft"})");
    log().settle(200ms);
    // The one counted event is the Pong. Both RoomLeft frames, sent before and after the sign-out,
    // must be missing.
    EXPECT_EQ(log().count("ServerMessage"), 1u);
    EXPECT_EQ(log().count("Disconnected"), 0u);
    EXPECT_TRUE(connection->closed_by_client() || connection->dropped());

    // A new sign-in starts a fresh session with its own token.
    ASSERT_TRUE(sign_in("bob", "bob-pass"));
    send(command::Connect { "Bob Example" });
    auto second = ws->connection(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->written(1).at(0), R"({"type":"Join","name":"Bob Example"})");
    auto urls = ws->urls();
    ASSERT_EQ(urls.size(), 2u);
    // The account is the only thing that changed between the two sessions, so equal URLs would
    // mean that the old token was used again.
    EXPECT_NE(urls[0], urls[1]);
    second->push_text(R"({"type":"Pong"})");
    ASSERT_TRUE(log().wait_for_kind("ServerMessage", 2));
}

// Waits until the session has let go of the connection.
bool wait_until_dropped(nettest::FakeConnection& connection)
{
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!connection.dropped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return connection.dropped();
}

TEST_F(CommandLoop, SignOutLetsWhatWasQueuedLeaveWithinABound)
{
    std::string const join = R"({"type":"Join","name":"Alice Example"})";
    std::string const first = text_of(client::Chat { "first", std::nullopt });
    std::string const hang_up = text_of(client::CallHangup { "call-1" });
    std::string const second = text_of(client::Chat { "second", std::nullopt });
    struct Case {
        char const* name;
        // The hang-up's write never ends (a connection that takes nothing).
        bool stall_hang_up;
        std::vector<std::string> written;
        bool close_frame;
    };
    Case const cases[] {
        { "queued messages leave, in order, then the Close", false, { join, first, hang_up, second }, true },
        // After the bound the connection is dropped without a Close frame,
        // and nothing behind the stuck write is tried.
        { "a stuck write ends the wait", true, { join, first }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake is shared by both cases, so the number of attempts so far is the index of the
        // connection this case opens: 0 in the first, 1 in the second.
        auto before = ws->attempts();
        ASSERT_TRUE(sign_in("alice", "alice-pass"));
        send(command::Connect { "Alice Example" });
        auto connection = ws->connection(before);
        ASSERT_TRUE(connection);
        // Waits for the Join, which is write 0. That makes "first" write 1, the slow one, and the
        // hang-up write 2.
        ASSERT_EQ(connection->written(1).size(), 1u);
        // The session is busy with a slow write when the hang-up and the
        // sign-out come, so both wait in its queue.
        connection->delay_write(1, 300ms);
        // Write 2 is the hang-up, so "second" is queued behind a write that does not finish.
        if (c.stall_hang_up)
            connection->stall_write(2);
        ws_send(client::Chat { "first", std::nullopt });
        // Lets "first" enter its 300 ms write. The next three commands then arrive about 100 ms
        // into it, while the session is still busy.
        std::this_thread::sleep_for(100ms);
        ws_send(client::CallHangup { "call-1" });
        ws_send(client::Chat { "second", std::nullopt });
        send(command::SignOut {});

        ASSERT_TRUE(wait_until_dropped(*connection));
        // A stalled write is not recorded as written, so the stuck case ends with the Join and
        // "first".
        EXPECT_EQ(connection->written(), c.written);
        EXPECT_EQ(connection->closed_by_client(), c.close_frame);
    }
}

TEST_F(CommandLoop, ARestTaskOutlivesTheSignOutButTheSessionDoesNot)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    send(command::Connect { "Alice Example" });
    auto connection = ws->connection(0);
    ASSERT_TRUE(connection);
    // A task whose end shows outside the event queue: it writes a file.
    auto path = std::filesystem::path(::testing::TempDir())
        / fmt::format("moravine-outlives-{}.json", ::getpid());
    // The file's existence is the signal that the task has finished, so a leftover from an earlier
    // run has to go first.
    std::filesystem::remove(path);
    // The export's answer takes 400 ms and the sign-out comes after about 100 ms, so the task is
    // still running when the session has to close.
    service.add_fault(R"({"target":"http","action":"slow","path":"/user/me/export","delay_ms":400,"count":1})");
    send(command::Rest { net::rest::ExportMyData { path } });
    std::this_thread::sleep_for(100ms);
    send(command::SignOut {});
    // The task holds a copy of the session's queue, yet the session is
    // closed at once.
    ASSERT_TRUE(log().wait_for([&](auto const&) { return connection->closed_by_client() || connection->dropped(); }, 2s));
    // The task runs to its end, but what it reports belongs to the account
    // that signed out and never reaches the App.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(std::filesystem::exists(path));
    log().settle(200ms);
    // The file shows that the task reached its end, so a missing Notice means that its report was
    // dropped and not that it is still to come.
    EXPECT_EQ(log().count("Notice"), 0u);
    std::filesystem::remove(path);
}

TEST_F(CommandLoop, ResultsOfAnEarlierSignInNeverReachTheNextOne)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    // Only one request is slowed (count 1), so Alice's takes 500 ms and Bob's later request for
    // the same path is answered normally.
    service.add_fault(R"({"target":"http","action":"slow","path":"/rooms","delay_ms":500,"count":1})");
    send(command::Rest { net::rest::LoadRooms {} });
    // Lets Alice's request reach the service and use up the slow rule before the sign-out.
    std::this_thread::sleep_for(100ms);
    send(command::SignOut {});
    ASSERT_TRUE(sign_in("bob", "bob-pass"));
    // Alice's slow answer arrives while bob is signed in: it is dropped.
    log().settle(800ms);
    EXPECT_EQ(log().count("RoomList"), 0u);
    // Bob's own requests still answer.
    send(command::Rest { net::rest::LoadRooms {} });
    ASSERT_TRUE(log().wait_for_kind("RoomList"));
    log().settle(200ms);
    // Exactly one list, Bob's own. A late one from Alice would make it two.
    EXPECT_EQ(log().count("RoomList"), 1u);
}

TEST_F(CommandLoop, RestTasksRunConcurrently)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    // The rule slows /rooms alone, so the username check can overtake it only if the two requests
    // run side by side.
    service.add_fault(R"({"target":"http","action":"slow","path":"/rooms","delay_ms":500,"count":1})");
    send(command::Rest { net::rest::LoadRooms {} });
    send(command::Rest { net::rest::CheckUsername { "someone_new" } });
    // Waiting for the slow answer is enough, because the quick one is expected to be in the log
    // before it.
    ASSERT_TRUE(log().wait_for_kind("RoomList"));
    auto kinds = log().kinds();
    // The second request answered first.
    EXPECT_EQ(kinds, (std::vector<std::string> { "SignedIn", "UsernameAvailability", "RoomList" }));
}

TEST_F(CommandLoop, OnlyTheUsernameCheckGoesWithoutTheToken)
{
    ASSERT_TRUE(sign_in("alice", "alice-pass"));
    send(command::Rest { net::rest::CheckUsername { "someone_new" } });
    send(command::Rest { net::rest::LoadRooms {} });
    ASSERT_TRUE(log().wait_for_kind("RoomList"));
    ASSERT_TRUE(log().wait_for_kind("UsernameAvailability"));
    auto requests = json::parse_json_value(service.recorded_requests().body);
    ASSERT_TRUE(requests);
    // Keyed by path, so a later request to the same path replaces an earlier one. The service
    // records the kind of authorization here, "bearer", and not the token.
    std::map<std::string, std::string> seen;
    for (auto const& request : requests->as_array()) {
        auto const* authorization = request.find("authorization");
        seen[request.find("path")->as_string()] = authorization->is_null() ? "none" : authorization->as_string();
        EXPECT_EQ(request.find("user_agent")->as_string(), "Moravine/0.1.30");
    }
    EXPECT_EQ(seen["/users/username-available"], "none");
    EXPECT_EQ(seen["/rooms"], "bearer");
    EXPECT_EQ(seen["/login"], "none");
    EXPECT_EQ(seen["/auth/locate"], "none");
}

TEST(GlobalCommandSender, IsSetOnceAndKept)
{
    // Holds only while nothing in this process has set the sender yet, so the test depends on no
    // client having been started before it.
    EXPECT_FALSE(net::global_command_sender());
    net::NetOptions first;
    first.connector = std::make_shared<nettest::FakeWs>();
    auto handle = net::start(std::move(first));
    auto global = net::global_command_sender();
    ASSERT_TRUE(global);
    net::NetOptions second;
    second.connector = std::make_shared<nettest::FakeWs>();
    auto other = net::start(std::move(second));
    // The cell keeps the first client's sender: dropping the first handle
    // leaves its queue open.
    auto still = net::global_command_sender();
    ASSERT_TRUE(still);
    EXPECT_FALSE(still->is_closed());
    // Both threads answer, so neither is still starting when the test ends.
    for (auto* net : { &handle, &other }) {
        // Password reset needs no sign-in, and it reports a result even if nothing answers at that
        // address. That makes it a cheap sign that the thread is up and handling commands.
        net->send(command::PasswordReset { "http://127.0.0.1:1", "x" });
        nettest::EventLog log(*net);
        EXPECT_TRUE(log.wait_for_kind("PasswordResetResult"));
    }
    { auto dropped = std::move(handle); }
    // The handle was moved into a scope that has just ended, so the stored sender alone is what
    // keeps the queue open.
    EXPECT_FALSE(net::global_command_sender()->is_closed());
}

}
