/*
 * Turns instants into text along two paths: UTC fields for timestamps, and the machine's zone,
 * through local_tm, for labels and file stamps. A message's timestamp is parsed first and then
 * takes the local path. No call keeps state for the next.
 */
#include "app/time_text.h"

#include <fmt/format.h>

#include <cstdint>
#include <ctime>

namespace app {

namespace {

std::tm local_tm(WallTime instant)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(instant));
    std::tm tm {};
    localtime_r(&seconds, &tm);
    return tm;
}

}

std::string format_rfc3339_utc(WallTime instant)
{
    // Floor, not truncation, keeps the remainder from going negative before 1970: -0.25 s becomes
    // second -1 plus 750,000,000 ns, written ".750".
    auto seconds_part = std::chrono::floor<std::chrono::seconds>(instant);
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(instant - seconds_part).count();
    std::time_t seconds = std::chrono::system_clock::to_time_t(seconds_part);
    std::tm tm {};
    gmtime_r(&seconds, &tm);
    // tm counts years from 1900 and months from 0, hence the additions.
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (nanoseconds != 0) {
        // The coarsest exact unit wins: 5,000 ns is no whole millisecond, so it gives ".000005".
        if (nanoseconds % 1'000'000 == 0)
            out += fmt::format(".{:03}", nanoseconds / 1'000'000);
        else if (nanoseconds % 1'000 == 0)
            out += fmt::format(".{:06}", nanoseconds / 1'000);
        else
            out += fmt::format(".{:09}", nanoseconds);
    }
    out += "+00:00";
    return out;
}

std::string now_rfc3339(WallTime now)
{
    return format_rfc3339_utc(now);
}

TimeLabels local_labels(WallTime instant)
{
    std::tm tm = local_tm(instant);
    return {
        fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
        fmt::format("{:02}:{:02}", tm.tm_hour, tm.tm_min),
    };
}

TimeLabels format_message_time(std::string_view timestamp)
{
    auto instant = parse_rfc3339(timestamp);
    if (!instant)
        return {};
    return local_labels(*instant);
}

std::string local_compact_stamp(WallTime instant)
{
    std::tm tm = local_tm(instant);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
        tm.tm_min, tm.tm_sec);
}

}
