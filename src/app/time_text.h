#pragma once

// The time texts of the App. Timestamps travel as RFC 3339 text and are kept
// as received; they are parsed only for the day and time labels of a message.
// Times the client makes itself are written in UTC with the offset +00:00.

#include "util/rfc3339.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace app {

using WallTime = std::chrono::system_clock::time_point;

using util::parse_rfc3339;

// Writes the instant in UTC as RFC 3339: seconds always, a fraction only when
// it is not zero (3, 6 or 9 digits, the fewest that keep every non-zero
// digit), and the offset "+00:00" rather than "Z".
std::string format_rfc3339_utc(WallTime instant);

// The current time written by format_rfc3339_utc.
std::string now_rfc3339(WallTime now = std::chrono::system_clock::now());

struct TimeLabels {
    std::string day;  // "%Y-%m-%d" in the machine's local time zone.
    std::string time; // "%H:%M", 24-hour.
};

// The local labels of an instant.
TimeLabels local_labels(WallTime instant);

// The labels of a timestamp text; two empty labels when it does not parse.
TimeLabels format_message_time(std::string_view timestamp);

// The local date and time as "%Y%m%d-%H%M%S", for names of pasted files.
std::string local_compact_stamp(WallTime instant);

}
