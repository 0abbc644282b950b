#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace util {

// Reads an RFC 3339 timestamp: date, then 'T', 't' or a blank, then the time
// of day with optional fraction, then 'Z', 'z' or a numeric offset (which is
// required). Gives the instant, or none for any other text, a day that its
// month does not have included.
std::optional<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text);

}
