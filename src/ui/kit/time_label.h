#pragma once

// The relative time of a list row.

#include "util/rfc3339.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::kit {

// The time of a list row in local time: "%H:%M" within a day either way,
// the weekday for one to six days ago, else "%b %-d"; empty when
// `timestamp` is not RFC 3339.
std::string time_label(std::string_view timestamp);
std::string time_label_at(std::string_view timestamp, std::chrono::system_clock::time_point now);

// The instant of an RFC 3339 date and time ("2024-05-01T10:00:00Z", with an
// optional fraction and 'Z' or a numeric offset), or none.
inline std::optional<std::chrono::system_clock::time_point> parse_timestamp(std::string_view text)
{
    return util::parse_rfc3339(text);
}

}
