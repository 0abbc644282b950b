#include "app/user_text.h"

#include "app/text.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace app {

std::string strip_leading_at(std::string_view text)
{
    while (text.starts_with('@'))
        text.remove_prefix(1);
    return std::string(text);
}

std::string normalize_username(std::string_view typed)
{
    return strip_leading_at(trim(typed));
}

std::string cut_to_chars(std::string_view text, std::size_t count)
{
    // Counted the way scalar_count counts: an invalid byte is one character.
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t index = 0;
    for (std::size_t chars = 0; chars < count && index < length; ++chars) {
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
    }
    return std::string(text.substr(0, static_cast<std::size_t>(index)));
}

std::string notification_body(std::string_view text)
{
    // Cut first: a text whose first 140 characters are all blank says
    // nothing either.
    auto body = cut_to_chars(text, 140);
    if (is_blank(body))
        return "Sent an attachment";
    return body;
}

}
