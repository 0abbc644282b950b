/*
 * Exercises a queue with a sending and a receiving end, from one thread and from several. Senders
 * can be copied, and the queue closes when the last copy goes or one of them calls close. Closed
 * means that no more values get in; finished means closed and empty, so values already queued can
 * still be received. Assigning `{}` to an end is how the tests drop it, and several of them depend
 * on dropping the test's own sender first.
 */
#include "util/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Channel, KeepsOrderAcrossProducers)
{
    auto [tx, rx] = util::make_channel<int>();
    constexpr int per_thread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread gets its own copy of the sender. Nobody receives until all have been joined,
        // so the queue has to take all 8000 values without making a sender wait.
        threads.emplace_back([tx = tx, t] {
            for (int i = 0; i < per_thread; ++i)
                tx.send(t * per_thread + i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Without this the test's own sender would keep the queue open and the loop below would block
    // after the last value.
    tx = {};
    std::vector<int> last(4, -1);
    int count = 0;
    while (auto value = rx.receive()) {
        // The value tells who sent it: 4321 is 2 * 2000 + 321, from producer 2. Only the order
        // within a producer is checked, as the threads may interleave freely.
        int producer = *value / per_thread;
        EXPECT_GT(*value, last[producer]);
        last[producer] = *value;
        ++count;
    }
    EXPECT_EQ(count, 4 * per_thread);
    EXPECT_TRUE(rx.is_finished());
}

TEST(Channel, ClosesWhenTheLastSenderGoes)
{
    auto [tx, rx] = util::make_channel<int>();
    auto copy = tx;
    tx.send(1);
    tx = {};
    EXPECT_FALSE(rx.is_finished());
    copy.send(2);
    copy = {};
    EXPECT_EQ(rx.receive(), 1);
    EXPECT_EQ(rx.receive(), 2);
    EXPECT_EQ(rx.receive(), std::nullopt);
}

TEST(Channel, ExplicitCloseStopsEveryCopy)
{
    auto [tx, rx] = util::make_channel<int>();
    auto copy = tx;
    tx.send(1);
    tx.close();
    EXPECT_FALSE(copy.send(2));
    EXPECT_TRUE(copy.is_closed());
    EXPECT_EQ(rx.try_receive(), 1);
    EXPECT_TRUE(rx.is_finished());
}

TEST(Channel, SendAfterReceiverDroppedDestroysTheValue)
{
    auto [tx, rx] = util::make_channel<std::shared_ptr<int>>();
    auto value = std::make_shared<int>(5);
    tx.send(value);
    rx = {};
    // The queued copy went with the receiver.
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_FALSE(tx.send(value));
    EXPECT_EQ(value.use_count(), 1);
}

TEST(Channel, NotifiesOnceWhenReadyOrClosed)
{
    auto [tx, rx] = util::make_channel<int>();
    int calls = 0;
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    tx.send(1);
    tx.send(2);
    // The first send used up the callback, so the second does not run it.
    EXPECT_EQ(calls, 1);
    // Something is queued already: the callback runs at once.
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    // Empties the queue so the next callback waits for the close instead of running at once; the
    // close then adds 10 to 2.
    rx.drain();
    rx.notify_when_ready([&] { calls += 10; });
    tx = {};
    EXPECT_EQ(calls, 12);
}

TEST(Channel, ReceiveForTimesOutEmpty)
{
    auto [tx, rx] = util::make_channel<int>();
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(5)), std::nullopt);
    EXPECT_FALSE(rx.is_finished());
}

TEST(Channel, ReceiverWaitingBlockedWakesWhenTheLastSenderGoes)
{
    // A worker blocked on an empty queue must wake when the producers go,
    // else it would wait for ever (or for its whole time-out).
    for (bool with_timeout : { false, true }) {
        auto [tx, rx] = util::make_channel<int>();
        auto copy = tx;
        // Both senders move into the thread, leaving none in the test. The short sleep gives the
        // receiver time to block first, and `mutable` is needed because reset changes the captured
        // senders.
        std::thread producer([tx = std::move(tx), copy = std::move(copy)]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            tx.reset();
            copy.reset();
            // Resetting again, or a moved-from sender, changes nothing.
            copy.reset();
        });
        auto value = with_timeout ? rx.receive_for(std::chrono::hours(1)) : rx.receive();
        producer.join();
        EXPECT_EQ(value, std::nullopt) << with_timeout;
        EXPECT_TRUE(rx.is_finished()) << with_timeout;
    }
}

TEST(Channel, SenderTellsAClosedQueueFromAGoneReceiver)
{
    struct Case {
        char const* name;
        bool drop_receiver;
        // The one answer that differs: in both cases the queue is closed and refuses a send.
        bool receiver_alive;
    };
    for (auto c : { Case { "receiver dropped", true, false }, Case { "closed on purpose", false, true } }) {
        auto [tx, rx] = util::make_channel<int>();
        EXPECT_TRUE(tx.receiver_alive()) << c.name;
        EXPECT_FALSE(tx.is_closed()) << c.name;
        if (c.drop_receiver)
            rx = {};
        else
            tx.close();
        EXPECT_EQ(tx.receiver_alive(), c.receiver_alive) << c.name;
        EXPECT_TRUE(tx.is_closed()) << c.name;
        EXPECT_FALSE(tx.send(1)) << c.name;
    }
}

TEST(Channel, ClosedIsNotFinishedWhileValuesAreLeft)
{
    auto [tx, rx] = util::make_channel<std::string>();
    int closes = 0;
    rx.notify_when_closed([&] { ++closes; });
    tx.send("a");
    tx.send("b");
    // Values arriving do not count as closing.
    EXPECT_EQ(closes, 0);
    tx = {};
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(rx.is_closed());
    EXPECT_FALSE(rx.is_finished());
    EXPECT_EQ(rx.drain(), (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(rx.is_finished());
    // Registering on a closed queue runs the callback at once.
    rx.notify_when_closed([&] { ++closes; });
    EXPECT_EQ(closes, 2);
}

TEST(Channel, CancelledNotificationDoesNotRun)
{
    auto [tx, rx] = util::make_channel<int>();
    int calls = 0;
    rx.notify_when_ready([&] { ++calls; });
    rx.cancel_notification();
    tx.send(1);
    tx = {};
    // Neither the value nor the close runs the cancelled callback, yet the value itself stays
    // queued.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rx.try_receive(), 1);
}

TEST(Channel, DroppingTheReceiverReleasesQueuedSendersOfTheSameQueue)
{
    // Each queued job holds a sender of its own queue. Dropping the receiver
    // destroys the jobs, which releases the last sender and closes the queue:
    // that must not happen under the queue's lock.
    auto [tx, rx] = util::make_channel<std::function<void()>>();
    auto alive = std::make_shared<int>(0);
    tx.send([keep = tx, alive] { });
    tx.send([keep = tx, alive] { });
    // From here the jobs hold the only senders, and the queue holds the jobs, so it stays open
    // until the receiver is dropped.
    tx = {};
    // The local pointer plus one captured in each of the two jobs.
    EXPECT_EQ(alive.use_count(), 3);
    rx = {};
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(Channel, EmptyEndsReportTheEnd)
{
    // Ends made without make_channel belong to no queue. receive must return at once here, as no
    // sender could ever wake it.
    util::Sender<int> tx;
    util::Receiver<int> rx;
    EXPECT_FALSE(tx);
    EXPECT_FALSE(rx);
    EXPECT_FALSE(tx.send(1));
    EXPECT_TRUE(tx.is_closed());
    EXPECT_FALSE(tx.receiver_alive());
    EXPECT_EQ(rx.try_receive(), std::nullopt);
    EXPECT_EQ(rx.receive(), std::nullopt);
    EXPECT_TRUE(rx.drain().empty());
    EXPECT_TRUE(rx.is_finished());
    EXPECT_TRUE(rx.is_closed());
}

TEST(Channel, DesktopSpellingsMeanWhatTheyMeantThere)
{
    // closed() was the desktop queue's "every sender gone and nothing left",
    // which is is_finished(), not is_closed().
    auto [tx, rx] = util::make_channel<int>();
    EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(1)), std::nullopt);
    tx.send(1);
    tx.send(2);
    tx.reset();
    EXPECT_TRUE(rx.is_closed());
    EXPECT_FALSE(rx.closed());
    EXPECT_EQ(rx.try_recv(), 1);
    EXPECT_EQ(rx.recv_for(std::chrono::hours(1)), 2);
    EXPECT_TRUE(rx.closed());
    EXPECT_EQ(rx.try_recv(), std::nullopt);
}

}
