/*
 * Checks that a signal fired with no waiter keeps one wake-up for the next wait, which then runs
 * its callback at once, and that after a cancelled wait a firing is stored instead.
 */
#include "net/reconnect_now.h"

#include <gtest/gtest.h>

namespace {

TEST(ReconnectSignal, HoldsAtMostOneWakeup)
{
    net::ReconnectSignal signal;
    int woken = 0;
    // Several firings while nobody waits store a single wake-up...
    signal.fire();
    signal.fire();
    EXPECT_TRUE(signal.has_stored_wakeup());
    signal.wait([&] { ++woken; });
    EXPECT_EQ(woken, 1);
    // ...which the first wait used up.
    EXPECT_FALSE(signal.has_stored_wakeup());
    // Nothing is stored, so this callback stays pending until the next firing: 1 + 10 = 11.
    signal.wait([&] { woken += 10; });
    EXPECT_EQ(woken, 1);
    signal.fire();
    EXPECT_EQ(woken, 11);
    EXPECT_FALSE(signal.has_stored_wakeup());
}

TEST(ReconnectSignal, AWithdrawnWaiterIsNotWoken)
{
    net::ReconnectSignal signal;
    int woken = 0;
    signal.wait([&] { ++woken; });
    EXPECT_TRUE(signal.cancel_wait());
    signal.fire();
    EXPECT_EQ(woken, 0);
    EXPECT_TRUE(signal.has_stored_wakeup());
    // Nobody is waiting any more, so there is nothing to withdraw.
    EXPECT_FALSE(signal.cancel_wait());
}

TEST(ReconnectSignal, TheProcessWideSignalIsOne)
{
    EXPECT_EQ(net::reconnect_now().get(), net::reconnect_now().get());
}

}
