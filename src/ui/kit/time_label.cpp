#include "ui/kit/time_label.h"

#include <charconv>
#include <ctime>

namespace ui::kit {

namespace {

// Reads exactly `count` digits at `pos`.
bool digits(std::string_view text, size_t& pos, size_t count, int& out)
{
    if (pos + count > text.size())
        return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool expect(std::string_view text, size_t& pos, std::string_view one_of)
{
    if (pos >= text.size() || one_of.find(text[pos]) == std::string_view::npos)
        return false;
    ++pos;
    return true;
}

std::string format_local(std::time_t t, char const* pattern)
{
    std::tm local {};
    localtime_r(&t, &local);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, n);
}

}

std::optional<std::chrono::system_clock::time_point> parse_timestamp(std::string_view s)
{
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!digits(s, pos, 4, year) || !expect(s, pos, "-") || !digits(s, pos, 2, month) || !expect(s, pos, "-")
        || !digits(s, pos, 2, day) || !expect(s, pos, "Tt ") || !digits(s, pos, 2, hour) || !expect(s, pos, ":")
        || !digits(s, pos, 2, minute) || !expect(s, pos, ":") || !digits(s, pos, 2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
            ++pos;
        if (pos == start)
            return std::nullopt;
    }
    long offset = 0;
    if (expect(s, pos, "Zz")) {
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        int sign = s[pos++] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(s, pos, 2, oh) || !expect(s, pos, ":") || !digits(s, pos, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = sign * (oh * 3600L + om * 60L);
    } else {
        return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;
    std::tm utc {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    std::time_t t = timegm(&utc);
    return std::chrono::system_clock::from_time_t(t - offset);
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

bool is_valid_username(std::string_view text)
{
    if (text.size() < 3 || text.size() > 24)
        return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

}
