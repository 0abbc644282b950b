#pragma once

#include <string>
#include <string_view>

namespace net {

// The standard reason phrase of a status, or "<unknown status code>".
std::string_view reason_phrase(int status);

// "404 Not Found": the number, one blank and its reason phrase.
std::string status_text(int status);

bool is_success_status(int status);

// Turns a reply body into text. The character set comes from the charset
// parameter of the Content-Type and is UTF-8 when there is none; bytes that do
// not decode become U+FFFD.
std::string body_text(std::string_view bytes, std::string_view content_type);

}
