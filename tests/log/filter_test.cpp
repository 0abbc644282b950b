/*
 * Checks how a filter string turns into a level for each target, how style names are read, and how
 * init affects loggers that already exist. The first two tests only parse and compare. The last
 * one changes the process-wide logging setup, so it sets plain "info" again at its end.
 */
#include "log/log.h"

#include <gtest/gtest.h>

namespace {

using spdlog::level::level_enum;

TEST(LogFilter, LevelsPerTarget)
{
    struct Case {
        char const* filter;
        char const* target;
        level_enum expected;
    };
    // An entry covers its target and whatever lies below it after "::", so call=error reaches
    // call::engine but not callx, which stays at info. The longer of two matching names wins, a
    // name without a level means trace, and unreadable entries are skipped.
    Case const cases[] = {
        { "", "moravine_core::net", spdlog::level::info },
        { "debug", "moravine_core::net", spdlog::level::debug },
        { "WARN", "moravine_core::app", spdlog::level::warn },
        { "warn,moravine_core::net=debug", "moravine_core::net", spdlog::level::debug },
        { "warn,moravine_core::net=debug", "moravine_core::app", spdlog::level::warn },
        { "moravine_core::call=error", "moravine_core::call::engine", spdlog::level::err },
        { "moravine_core::call=error,moravine_core::call::engine=trace", "moravine_core::call::engine", spdlog::level::trace },
        { "moravine_core::call=error", "moravine_core::callx", spdlog::level::info },
        { "nonsense-level=3,,  ,info", "moravine_core::app", spdlog::level::info },
        { "moravine_core::tray", "moravine_core::tray", spdlog::level::trace },
        { "moravine_core::net=loud", "moravine_core::net", spdlog::level::info },
    };
    for (auto const& c : cases) {
        auto filter = logging::parse_filter(c.filter);
        EXPECT_EQ(filter.level_for(c.target), c.expected) << c.filter << " / " << c.target;
    }
}

TEST(LogFilter, StyleNames)
{
    EXPECT_EQ(logging::parse_style("always"), logging::ColorStyle::Always);
    EXPECT_EQ(logging::parse_style("never"), logging::ColorStyle::Never);
    EXPECT_EQ(logging::parse_style("auto"), logging::ColorStyle::Auto);
    EXPECT_EQ(logging::parse_style("purple"), logging::ColorStyle::Auto);
}

TEST(LogFilter, LoggersFollowLaterInit)
{
    // Taken before init on purpose: the same reference must show the new level.
    auto& before = logging::logger("moravine_core::test_target");
    logging::init(logging::parse_filter("error,moravine_core::test_target=debug"), logging::ColorStyle::Never);
    EXPECT_EQ(before.level(), spdlog::level::debug);
    EXPECT_EQ(&logging::logger("moravine_core::test_target"), &before);
    logging::init(logging::parse_filter("info"), logging::ColorStyle::Never);
    EXPECT_EQ(before.level(), spdlog::level::info);
}

}
