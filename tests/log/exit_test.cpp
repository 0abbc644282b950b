#include "log/log.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>

namespace {

// Threads that are never joined, the network thread among them, may log
// while the process exits. Exit handlers run in the reverse order of their
// registration, and this one is registered before the first logger is made,
// so it runs after everything the logging code set up on first use would
// have been destroyed. Looking loggers up and writing to them must still
// work then.
void log_during_exit()
{
    for (int i = 0; i < 64; ++i)
        logging::logger(fmt::format("moravine_core::exit_test::t{}", i)).error("late line {}", i);
    logging::logger(logging::net).error("late line on a known target");
    std::_Exit(0);
}

TEST(LogExit, LoggersStillWorkWhileTheProcessExits)
{
    // A fresh process, so that no logger exists before the handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(log_during_exit);
            for (int i = 0; i < 64; ++i)
                logging::logger(fmt::format("moravine_core::exit_test::t{}", i)).error("early line {}", i);
            logging::logger(logging::net).error("early line on a known target");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "late line on a known target");
}

}
