#pragma once

// Unicode-aware text helpers for the orders, searches and previews of the
// App. Orders that ignore case compare the full Unicode lower case byte by
// byte; "blank" and "trimmed" use the Unicode White_Space property, so a
// no-break space counts as white space like a plain blank does.

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// The full Unicode lower case of a UTF-8 text. Bytes that are not valid
// UTF-8 are kept as they are.
std::string lower_case(std::string_view text);
// The full Unicode upper case, likewise ("straße" gives "STRASSE").
std::string upper_case(std::string_view text);

// True when the text holds no character other than white space.
bool is_blank(std::string_view text);

// The text without white space at either end.
std::string_view trim(std::string_view text);

// The number of Unicode scalar values (an invalid byte counts as one).
std::size_t scalar_count(std::string_view text);

// Whether the lower case of `text` contains `lowered`, a text already in
// lower case. Plain ASCII is compared in place, without a copy.
bool contains_lower_cased(std::string_view text, std::string_view lowered);

// Byte order of the lower-cased texts; a prefix comes first.
bool less_ignoring_case(std::string_view a, std::string_view b);

}
