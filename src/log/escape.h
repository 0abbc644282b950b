#pragma once

// Text from outside the program (frames, server replies, file names) can
// hold line breaks and terminal escapes. Written to a log as it is, a line
// break forges a whole log line and an escape sequence can rewrite what a
// terminal shows, so such text is escaped before it reaches a log line.

#include <string>
#include <string_view>

namespace logging {

// Line breaks and tabs become "\n", "\r" and "\t"; every other C0 control
// character, DEL and every byte that is not part of valid UTF-8 becomes
// "\xNN"; the C1 controls U+0080 to U+009F become "\u{NN}". Everything
// else, printable non-ASCII text included, stays as it is.
std::string escape_controls(std::string_view text);

}
