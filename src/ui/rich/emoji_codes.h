#pragma once

// The emoji the service has pictures for, and the lookup of a cluster's
// code (its code points in hexadecimal joined by "-").

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace rich {

inline constexpr size_t EMOJI_CODE_COUNT = 1602;

// Sorted in byte order; never contains fe0f or a skin-tone modifier.
extern std::array<std::string_view, EMOJI_CODE_COUNT> const EMOJI_CODES;

// The table entry for a cluster, ignoring U+FE0F and, when the exact cluster
// has no picture, its skin-tone modifiers (so a toned emoji shows its
// default picture). The view points into the static table.
std::optional<std::string_view> emoji_code(std::span<char32_t const> code_points);

}
