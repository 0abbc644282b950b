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

namespace ui {

std::optional<int32_t> parse_db_id(std::string_view text)
{
    constexpr std::string_view prefix = "db-";
    if (!text.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = text.substr(prefix.size());
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest[0] < '0' || rest[0] > '9')
        return std::nullopt;
    // Parsed as a magnitude wider than 32 bits so that the lowest value
    // (-2147483648) is accepted and anything beyond either end is not.
    int64_t magnitude = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}


}
