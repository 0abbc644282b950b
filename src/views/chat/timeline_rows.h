#pragma once

// What a message row of the timeline takes from the rows before it: whether
// it is hidden (a muted sender), stands under a day separator or the NEW
// MESSAGES marker, and whether it continues its sender's group. Worked out
// from the nearest shown message before it, so drawing one row never walks
// the whole history.

#include "app/timeline.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace chat {

struct RowRules {
    std::optional<std::string> marker_id;
    std::unordered_set<std::string> const* muted { nullptr };
};

struct RowShape {
    bool hidden { false };
    bool day_separator { false };
    bool marker { false };
    bool continues_group { false };
};

bool is_hidden(app::TimelineMessage const& message, RowRules const& rules);
RowShape row_shape(app::Timeline const& messages, std::size_t index, RowRules const& rules);

// "Today", "Yesterday", or the date as "Mon 3, 2026"; a label that is not
// a "%Y-%m-%d" date comes back unchanged.
std::string day_separator_text(std::string_view day_label, std::chrono::year_month_day today);
std::chrono::year_month_day local_today();

// The text of a call row: "Declined call", "Missed call", "Voice call · 3:12"
// or the text as it stands.
std::string call_row_label(std::string_view text);
bool is_failed_call(std::string_view text);

// Names whose mentions are found in message texts: blanks dropped, longest
// first (in characters, earlier first among equals), repeats next to each
// other reduced to one.
std::vector<std::string> mention_names(std::vector<std::string> names);

// Changes whenever what a row shows changes, so its cached height is
// measured again.
std::uint64_t row_version(app::TimelineMessage const& message, RowShape const& shape, std::uint64_t extra);

}
