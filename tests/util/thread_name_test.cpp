/*
 * Names a short-lived thread through util::set_thread_name and reads the name back from the
 * system, so the thread that runs the tests keeps its own name.
 */
#include "util/thread_name.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

namespace {

std::string name_of_a_thread_named(std::string const& name)
{
    // join() ends the thread before seen is read; a failed read leaves it empty, so the comparison
    // fails.
    std::string seen;
    std::thread([&] {
        util::set_thread_name(name);
        char buffer[64] = {};
        if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) == 0)
            seen = buffer;
    }).join();
    return seen;
}

TEST(ThreadName, NamesTheCallingThreadAndCutsLongNames)
{
    struct Case {
        std::string name;
        std::string expected;
    };
    Case const cases[] = {
        { "moravine-net", "moravine-net" },
        { "exactly-15-byte", "exactly-15-byte" },
        // The system refuses a longer name as a whole; cutting keeps the start.
        { "moravine-instance", "moravine-instan" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(name_of_a_thread_named(c.name), c.expected) << c.name;
}

}
