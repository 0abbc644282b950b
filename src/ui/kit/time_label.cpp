/*
 * Turns a timestamp into the short time of a list row by its distance from now. time_label
 * supplies the clock; time_label_at takes the moment as an argument.
 */
#include "ui/kit/time_label.h"

#include <charconv>
#include <ctime>

namespace ui::kit {

namespace {

std::string format_local(std::time_t t, char const* pattern)
{
    std::tm local {};
    localtime_r(&t, &local);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, n);
}

}

std::string time_label_at(std::string_view timestamp, std::chrono::system_clock::time_point now)
{
    auto then = parse_timestamp(timestamp);
    if (!then)
        return {};
    int64_t d = std::chrono::duration_cast<std::chrono::seconds>(now - *then).count();
    // Division truncates towards zero: 200000 seconds ago gives 2 and shows the weekday, while
    // 90000 seconds ahead gives -1 and falls through to the date.
    int64_t days = d / 86400;
    std::time_t t = std::chrono::system_clock::to_time_t(*then);
    if (d > -86400 && d < 86400)
        return format_local(t, "%H:%M");
    if (days >= 1 && days <= 6)
        return format_local(t, "%a");
    return format_local(t, "%b %-d");
}

std::string time_label(std::string_view timestamp)
{
    return time_label_at(timestamp, std::chrono::system_clock::now());
}

}

