#pragma once

// The text helpers the desktop readers use: ASCII-only case folding and
// trimming (the formats here define their own white space), and UTF-8
// checking with the standard replacement of invalid sequences. They are the
// general ones, under the names the desktop code and its fuzz targets use.

#include "util/ascii.h"
#include "util/utf8.h"

namespace desktop {

using util::equals_ignoring_ascii_case;
using util::starts_with_ignoring_ascii_case;
using util::trim_blanks;

using util::is_valid_utf8;
using util::utf8_lossy;

}
