#pragma once

// Turns a pasted checklist into task texts: each line loses its bullets, an
// empty check box and its numbering, so lists copied from notes or mail
// become plain tasks. Pure; no state, no failure.

#include <string>
#include <string_view>
#include <vector>

namespace tasks {

// One line without its surrounding white space, its leading run of "*", "-"
// and "•", an empty check box ("[ ]" or "[]") and a leading "12." or "12)".
// May be empty.
std::string clean_line(std::string_view line);

// The cleaned lines of a text split at line feeds (a carriage return before
// a line feed belongs to the break), empty ones left out, in text order.
std::vector<std::string> task_lines(std::string_view text);

}
