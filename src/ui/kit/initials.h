#pragma once

// The initials an avatar shows for a display name.

#include <string>
#include <string_view>

namespace ui {

// At most two characters, upper-cased: the first two of a single word, or
// the first of the first word and the first of the last word; "?" for a
// blank name. Upper-casing is full Unicode, so the text may grow ("ß" gives
// "SS").
std::string initials(std::string_view name);

// Full Unicode upper-casing in the root locale.
std::string upper_case(std::string_view text);

}
