#pragma once

// Text rules of what users type and of what the client shows them in
// notifications: usernames and the "@" people type before them, and texts
// cut to a number of characters.

#include "util/username.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// The text without every '@' at its start.
std::string strip_leading_at(std::string_view text);

// A typed username as the service knows it: white space removed at both
// ends, then every leading '@' ("  @@ann " gives "ann").
std::string normalize_username(std::string_view typed);

using util::is_valid_username;

// The first `count` characters (Unicode scalar values) of a UTF-8 text;
// the whole text when it is not longer. A character is never split.
std::string cut_to_chars(std::string_view text, std::size_t count);

// The body of a notification about a message: the text cut to 140
// characters, or "Sent an attachment" when it holds nothing but white space.
std::string notification_body(std::string_view text);

}
