#include "net/call_hooks.h"
#include "net/reconnect_now.h"
#include "net/timings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The network thread is never joined, so it may still be starting, and
// taking copies of its process-wide defaults, while the process exits. Exit
// handlers run in the reverse order of their registration, and this one is
// registered before the defaults are first made, so it runs after anything
// they set up on first use would have been destroyed.
void use_defaults_during_exit()
{
    for (int i = 0; i < 8; ++i) {
        auto hooks = net::no_call_hooks();
        auto clock = net::boot_clock();
        auto reconnect = net::reconnect_now();
        if (!hooks || hooks->active_call_id() || !clock || clock->now().count() <= 0 || !reconnect)
            std::_Exit(4);
    }
    std::fputs("defaults still usable\n", stderr);
    std::_Exit(0);
}

TEST(NetDefaults, OutliveTheExitHandlers)
{
    // A fresh process, so that no default exists before the handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(use_defaults_during_exit);
            // No copy is kept, so only the defaults' own storage holds them.
            if (!net::no_call_hooks() || !net::boot_clock() || !net::reconnect_now())
                std::_Exit(5);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "defaults still usable");
}

}
