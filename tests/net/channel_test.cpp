/*
 * Exercises a queue with copyable senders and one receiver. The channel closes when the last
 * sender goes or when one of them closes it, and values queued before that can still be received.
 * The tests cover order, closing, ownership of undelivered values, readiness callbacks and
 * timeouts.
 */
#include "net/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(Channel, KeepsOrderAcrossProducers)
{
    auto [tx, rx] = net::make_channel<int>();
    constexpr int per_thread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns a copy of the sender, which is gone once the thread has been joined.
        threads.emplace_back([tx = tx, t] {
            for (int i = 0; i < per_thread; ++i)
                tx.send(t * per_thread + i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The test's own sender must go too, or the loop below would wait forever after the last
    // value.
    tx = {};
    std::vector<int> last(4, -1);
    int count = 0;
    while (auto value = rx.receive()) {
        // The value encodes its producer: 4321 / 2000 is 2, sent by thread 2 at i = 321. Order is
        // only promised within one producer, so each has its own last value.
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
    auto [tx, rx] = net::make_channel<int>();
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
    auto [tx, rx] = net::make_channel<int>();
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
    auto [tx, rx] = net::make_channel<std::shared_ptr<int>>();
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
    auto [tx, rx] = net::make_channel<int>();
    int calls = 0;
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    tx.send(1);
    tx.send(2);
    EXPECT_EQ(calls, 1);
    // Something is queued already: the callback runs at once.
    rx.notify_when_ready([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    // With a value still queued, the next callback would run at once instead of waiting for the
    // close.
    rx.drain();
    rx.notify_when_ready([&] { calls += 10; });
    tx = {};
    // The close added 10 to the 2 calls before it, and neither earlier callback ran again.
    EXPECT_EQ(calls, 12);
}

TEST(Channel, ReceiveForTimesOutEmpty)
{
    auto [tx, rx] = net::make_channel<int>();
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(5)), std::nullopt);
    EXPECT_FALSE(rx.is_finished());
}

}
