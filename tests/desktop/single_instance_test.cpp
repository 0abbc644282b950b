/*
 * Exercises the single-instance guard over real loopback sockets. claim_instance either takes the
 * port and returns a listener, or reaches whoever holds it, sends a show line and reports
 * Secondary. spawn_instance_listener turns incoming connections into ShowWindow messages and
 * repaint calls on a thread of its own, so the tests wait for results with a deadline. Several
 * tests start a primary on a fresh port, connect as a second copy or as a raw client, and count
 * what arrives in the receiver.
 */
#include "desktop/single_instance.h"

#include "test_helpers.h"

#include <gmock/gmock.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using testing::free_port;
using testing::wait_until;

// Keep the receiver alive for as long as the listener should run: once it is dropped, the next
// connection ends the listener. The counter is shared because the repaint callback holds it too.
struct RunningPrimary {
    std::uint16_t port;
    Receiver<ShowWindow> shows;
    std::shared_ptr<std::atomic<int>> repaints;
};

RunningPrimary start_primary(std::chrono::milliseconds read_timeout = instance_read_timeout)
{
    auto port = free_port();
    auto claim = claim_instance(port);
    EXPECT_EQ(claim.role, InstanceRole::Primary);
    EXPECT_TRUE(claim.listener.has_value());
    auto repaints = std::make_shared<std::atomic<int>>(0);
    auto shows = spawn_instance_listener(claim.listener, [repaints] { ++*repaints; }, read_timeout);
    EXPECT_TRUE(shows.has_value());
    // Spawning takes the socket out of the claim, so the claim can go out of scope here without
    // closing the port.
    EXPECT_FALSE(claim.listener.has_value());
    return { port, std::move(*shows), repaints };
}

// Takes messages until the expected number has come or wait_until gives up after five seconds.
// Each poll empties the queue, so the result can exceed the expected number, and comparing for
// equality also catches surplus messages that were already waiting.
int drain(Receiver<ShowWindow>& shows, int expected)
{
    int got = 0;
    wait_until([&] {
        while (shows.try_receive())
            ++got;
        return got >= expected;
    });
    return got;
}

TEST(SingleInstance, SecondCopySendsShowAndTheFirstShowsItsWindow)
{
    auto primary = start_primary();
    auto second = claim_instance(primary.port);
    EXPECT_EQ(second.role, InstanceRole::Secondary);
    EXPECT_FALSE(second.listener.has_value());
    EXPECT_EQ(drain(primary.shows, 1), 1);
    EXPECT_TRUE(wait_until([&] { return *primary.repaints >= 1; }));
}

TEST(SingleInstance, EveryConnectionCountsAsOneShowRequest)
{
    struct Case {
        char const* name;
        std::string bytes;
    };
    // Neither content nor length matters: a peer that closes without a byte counts the same as one
    // that sends 4000.
    Case const cases[] = {
        { "nothing, closed at once", "" },
        { "the show line", "show\n" },
        { "more than sixteen bytes", std::string(4000, 'x') },
        { "another word", "quit\n" },
    };
    auto primary = start_primary();
    for (auto const& c : cases) {
        auto connection = connect_loopback(primary.port);
        ASSERT_TRUE(connection.has_value()) << c.name;
        send_all(*connection, c.bytes);
        connection->reset();
        // Each request is taken before the next connection is made, because requests that wait
        // together fold into one.
        EXPECT_EQ(drain(primary.shows, 1), 1) << c.name;
    }
}

TEST(SingleInstance, SilentConnectionDoesNotStallLaterRequests)
{
    auto primary = start_primary(100ms);
    auto silent = connect_loopback(primary.port);
    ASSERT_TRUE(silent.has_value());
    // The silent connection counts at once; the second copy's request
    // follows while the silent one is still open.
    EXPECT_EQ(drain(primary.shows, 1), 1);
    auto second = claim_instance(primary.port);
    EXPECT_EQ(second.role, InstanceRole::Secondary);
    EXPECT_EQ(drain(primary.shows, 1), 1);
}

TEST(SingleInstance, ARealShowIsAnsweredWhileSlowPeersHangOn)
{
    // Fifty peers that connect and say nothing and five that send a byte a
    // second, all still connected when the second copy starts.
    auto primary = start_primary();
    std::vector<Fd> peers;
    for (int i = 0; i < 55; ++i) {
        auto connection = connect_loopback(primary.port);
        ASSERT_TRUE(connection.has_value());
        peers.push_back(std::move(*connection));
    }
    std::atomic<bool> done { false };
    // Nothing between here and the join may return early, since destroying a joinable thread
    // terminates the program. The checks in between are EXPECTs, which carry on after a failure.
    std::thread trickle([&] {
        for (int second = 0; second < 5 && !done; ++second) {
            // Indexes 50 to 54 are the five slow talkers; 0 to 49 stay silent.
            for (std::size_t peer = 50; peer < 55; ++peer)
                send_all(peers[peer], "s");
            std::this_thread::sleep_for(1s);
        }
    });
    std::this_thread::sleep_for(300ms);
    // The 55 peers raised requests of their own. They are cleared here so that they do not pass
    // for the second copy's.
    while (primary.shows.try_receive()) { }

    auto started = std::chrono::steady_clock::now();
    auto second = claim_instance(primary.port);
    EXPECT_EQ(second.role, InstanceRole::Secondary);
    EXPECT_EQ(drain(primary.shows, 1), 1);
    // drain alone would accept an answer after almost five seconds, so this limit is what fails if
    // the second copy has to wait for the slow peers.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    done = true;
    // The thread looks at done only between its one-second sleeps, so this can take about a
    // second. It has to finish before peers and done are destroyed.
    trickle.join();
}

TEST(SingleInstance, ABurstOfShowRequestsRaisesTheWindowOnce)
{
    auto primary = start_primary();
    for (int i = 0; i < 1000; ++i) {
        auto connection = connect_loopback(primary.port);
        ASSERT_TRUE(connection.has_value()) << i;
        send_all(*connection, "show\n");
    }
    // Time for the listener to take in the last ones.
    std::this_thread::sleep_for(300ms);
    // The 1000 requests wait as a single message because none was taken meanwhile, and those
    // folded into it caused no further repaint.
    EXPECT_EQ(drain(primary.shows, 1), 1);
    EXPECT_FALSE(primary.shows.try_receive().has_value());
    EXPECT_EQ(*primary.repaints, 1);

    // Once the App has taken it, the next request raises the window again.
    auto again = claim_instance(primary.port);
    EXPECT_EQ(again.role, InstanceRole::Secondary);
    EXPECT_EQ(drain(primary.shows, 1), 1);
}

TEST(SingleInstance, BusyButUnansweringPortStartsWithoutGuard)
{
    auto port = free_port();
    // A socket that holds the port without listening refuses connections.
    Fd blocker(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    testing::LogCapture log(logging::single);
    auto claim = claim_instance(port);
    EXPECT_EQ(claim.role, InstanceRole::Primary);
    // Primary without a listener means running unguarded: this copy starts, but later copies
    // cannot reach it.
    EXPECT_FALSE(claim.listener.has_value());
    EXPECT_THAT(log.text(), ::testing::HasSubstr(fmt::format("warning port {} is busy but unanswering; starting regardless", port)));

    // An empty listener is accepted and yields a receiver that is already finished, so the
    // unguarded case needs no separate path.
    auto shows = spawn_instance_listener(claim.listener, {});
    ASSERT_TRUE(shows.has_value());
    EXPECT_TRUE(shows->is_finished());
}

TEST(SingleInstance, UnrelatedListenerOnThePortReceivesShow)
{
    auto port = free_port();
    auto other = listen_loopback(port);
    ASSERT_TRUE(other.has_value());
    // Nobody has accepted the connection when this returns, so Secondary rests on connecting and
    // sending alone, not on a reply.
    auto claim = claim_instance(port);
    EXPECT_EQ(claim.role, InstanceRole::Secondary);
    auto connection = accept_connection(*other);
    ASSERT_TRUE(connection.has_value());
    char buffer[16] {};
    // MSG_WAITALL waits for all 16 bytes or the end of the stream. Getting 5 therefore also shows
    // that the sender closed and that nothing follows the line.
    EXPECT_EQ(::recv(connection->get(), buffer, sizeof buffer, MSG_WAITALL), 5);
    EXPECT_EQ(std::string(buffer, 5), "show\n");
}

TEST(SingleInstance, RestartRightAfterQuitClaimsThePortAgain)
{
    // The listener closes each connection first, which leaves the port's
    // side of that connection lingering in TIME_WAIT after the copy quits.
    auto port = free_port();
    {
        auto claim = claim_instance(port);
        ASSERT_TRUE(claim.listener.has_value());
        auto client = connect_loopback(port);
        ASSERT_TRUE(client.has_value());
        auto accepted = accept_connection(*claim.listener);
        ASSERT_TRUE(accepted.has_value());
        accepted->reset();
        char byte;
        // Zero is the end of the stream, so the listener's side has closed first. Were the client
        // to close first, TIME_WAIT would fall on its own port and the second claim would prove
        // nothing.
        EXPECT_EQ(::recv(client->get(), &byte, 1, 0), 0);
    }
    auto again = claim_instance(port);
    EXPECT_EQ(again.role, InstanceRole::Primary);
    EXPECT_TRUE(again.listener.has_value());
}

TEST(SingleInstance, ListenerEndsOnceTheAppDroppedItsReceiver)
{
    auto primary = start_primary();
    auto port = primary.port;
    { auto dropped = std::move(primary.shows); }
    // The next request finds the receiver gone and ends the thread, which
    // closes the port.
    auto poke = connect_loopback(port);
    ASSERT_TRUE(poke.has_value());
    poke->reset();
    // A failed connect is the sign that the listening socket is closed. It is polled because the
    // thread ends in its own time.
    EXPECT_TRUE(wait_until([&] { return !connect_loopback(port).has_value(); }));
}

}
}
