#pragma once

// The text side of mentions: the "@" fragment before the cursor and the
// insertion of a picked name. Positions count characters, not bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chat {

struct MentionFragment {
    // The character index of the "@".
    std::uint32_t at { 0 };
    // What was typed between the "@" and the cursor.
    std::string query;
};

// The longest fragment the box still follows.
inline constexpr std::size_t max_mention_fragment = 30;

// The fragment the cursor ends, when the last "@" before it is followed by
// at most 30 characters and no white space.
std::optional<MentionFragment> mention_fragment(std::string_view text, std::uint32_t cursor);

struct MentionInsertion {
    std::string text;
    // Just after the space that follows the name.
    std::uint32_t cursor { 0 };
};

// Replaces the "@" and the fragment up to the cursor by "@", the name and a
// space; the text after the cursor stays.
MentionInsertion insert_mention(std::string_view text, std::uint32_t at, std::uint32_t cursor, std::string_view name);

}
