#pragma once

// The emoji picker's search: how well an entry of the catalogue matches a
// query, and the hits of a query in the order the picker shows them.

#include "records/emoji.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chat {

// The picker shows at most this many hits of a search.
inline constexpr std::size_t max_emoji_hits = 120;

// Stands in for the catalogue until it has arrived.
inline constexpr std::array<std::string_view, 40> builtin_emoji {
    "\U0001F600", "\U0001F603", "\U0001F604", "\U0001F601", "\U0001F606", "\U0001F605", "\U0001F602", "\U0001F923",
    "\U0001F642", "\U0001F609", "\U0001F60A", "\U0001F607", "\U0001F60D", "\U0001F618", "\U0001F60B", "\U0001F61C",
    "\U0001F914", "\U0001F928", "\U0001F610", "\U0001F644", "\U0001F60F", "\U0001F62E", "\U0001F622", "\U0001F62D",
    "\U0001F621", "\U0001F631", "\U0001F973", "\U0001F60E", "\U0001F44D", "\U0001F44E", "\U0001F44F", "\U0001F64F",
    "\U0001F44B", "\U0001F4AA", "\u2764\uFE0F", "\U0001F525", "\U0001F389", "\u2705", "\U0001F440", "\U0001F4AF",
};

// The glyph of each category tab, by position (not checked against the
// catalogue's group names).
inline constexpr std::array<std::string_view, 9> category_glyphs {
    "\U0001F600", "\U0001F44B", "\U0001F436", "\U0001F355", "\U0001F697", "\u26BD", "\U0001F4A1", "\u2764\uFE0F",
    "\U0001F3C1",
};

// The search text as it is matched: trimmed and lower-cased.
std::string emoji_query(std::string_view search);

// 0 (the name starts with the query or has it as a word), 1 (the name holds
// it), 2 (a keyword starts with it), 3 (a keyword holds it); none when the
// entry is no hit. `query` is already trimmed and lower-cased.
std::optional<int> emoji_search_rank(std::string_view query, records::EmojiEntry const& entry);

// The hits of `query` by rank, equal ranks in catalogue order, at most
// `max_emoji_hits`. The views point into `data`.
std::vector<std::string_view> emoji_search_hits(std::string_view query, records::EmojiData const& data);

}
