/*
 * Checks the short label a timestamp gets as seen from a fixed moment: a clock time, a weekday, a
 * month with its day, or an empty string for text that does not parse. The fixture sets TZ for the
 * test and puts the old state back afterwards, so the expected strings do not depend on the
 * machine's zone.
 */
#include "ui/kit/time_label.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace ui;
using namespace ui::kit;

namespace {

// The labels are in local time; the tests pin the zone to UTC.
class TimeLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        char const* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate what getenv returned; nullopt keeps an unset
        // TZ apart from an empty one.
        m_saved = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_saved;
};

}

TEST_F(TimeLabel, ClockWithinADayWeekdayUpToSixDaysDateOtherwise)
{
    // Friday 10 May 2024, noon UTC.
    auto now = *parse_timestamp("2024-05-10T12:00:00Z");
    struct Case {
        char const* then;
        char const* label;
    };
    // In the offset case 13:30 at +02:00 is 11:30 UTC, half an hour before now, hence a clock
    // label.
    Case cases[] = {
        { "2024-05-10T11:59:59Z", "11:59" },
        { "2024-05-09T13:00:00Z", "13:00" },         // 23 hours ago
        { "2024-05-11T11:00:00Z", "11:00" },         // 23 hours ahead
        { "2024-05-09T11:00:00Z", "Thu" },           // 25 hours ago
        { "2024-05-03T12:00:01Z", "Fri" },           // just under 7 days
        { "2024-05-03T12:00:00Z", "May 3" },         // exactly 7 days
        { "2024-05-12T12:00:00Z", "May 12" },        // two days ahead
        { "2023-12-25T08:00:00Z", "Dec 25" },
        { "2024-05-10T13:30:00.250+02:00", "11:30" }, // offset and fraction
        { "2024-05-10t11:00:00z", "11:00" },
        { "", "" },
        { "2024-05-10", "" },
        { "2024-05-10T12:00:00", "" },
        { "2024-13-10T12:00:00Z", "" },
        { "2024-05-10T12:00:00Zjunk", "" },
        { "2024-05-10T12:00:00+0200", "" },
        { "2024-05-10T12:00:00.Z", "" },
        { "yesterday", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(time_label_at(c.then, now), c.label) << c.then;
}
