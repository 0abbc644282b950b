#pragma once

// Small text helpers shared by the desktop readers: ASCII-only case folding
// and trimming (the formats here define their own white space), and UTF-8
// checking with the standard replacement of invalid sequences.

#include "util/utf8.h"

#include <string>
#include <string_view>

namespace desktop {

// Strips spaces and tabs at both ends.
std::string_view trim_blanks(std::string_view text);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);

// The UTF-8 checks are the general ones, under the names the desktop
// readers use.
using util::is_valid_utf8;
using util::utf8_lossy;

}
