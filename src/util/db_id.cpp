#include "util/db_id.h"

#include <charconv>
#include <system_error>

namespace util {

std::optional<std::int32_t> parse_db_id(std::string_view key)
{
    constexpr std::string_view prefix = "db-";
    if (!key.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = key.substr(prefix.size());
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest[0] < '0' || rest[0] > '9')
        return std::nullopt;
    // Parsed as a magnitude wider than 32 bits so that the lowest value
    // (-2147483648) is accepted and anything beyond either end is not.
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}
