#pragma once

// File names that other users chose (attachments, shared room files) must
// never steer where the client writes: every place that proposes or writes a
// local file name passes the name through here first.

#include <string>
#include <string_view>

namespace records {

// What is used when nothing safe is left of a name.
inline constexpr std::string_view fallback_file_name = "download";

// Reduces a name to a plain base name: only the part after the last path
// separator (slash or backslash) is kept, control and format (bidi) characters
// are dropped, leading dots and surrounding blanks are trimmed and the result
// is at most 255 bytes of whole UTF-8 characters, keeping a short extension.
// An empty result gives fallback_file_name; no result starts with a dot.
std::string safe_file_name(std::string_view name);

}
