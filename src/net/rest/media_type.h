#pragma once

// The check of a MIME text before it becomes the Content-Type of an upload
// part: "type/subtype", each a token, with optional "; name=value"
// parameters.

#include "util/expected.h"

#include <string>
#include <string_view>

namespace net {

// Succeeds when the text is a usable media type; otherwise the reason.
util::Expected<void, std::string> check_media_type(std::string_view text);

}
