/*
 * Turns an emoji's code points into a hexadecimal code and looks it up by binary search, first
 * with its skin tones and then without them.
 */
#include "ui/rich/emoji_codes.h"

#include <algorithm>
#include <fmt/core.h>
#include <string>

namespace rich {

namespace {

bool is_skin_tone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

std::optional<std::string_view> find_code(std::string_view code)
{
    auto it = std::lower_bound(EMOJI_CODES.begin(), EMOJI_CODES.end(), code);
    if (it == EMOJI_CODES.end() || *it != code)
        return std::nullopt;
    // The table's own view is returned, since `code` may point into a string that dies with the
    // caller.
    return *it;
}

enum class SkinTones : bool {
    Keep,
    Drop,
};

// U+1F44D U+1F3FD gives "1f44d-1f3fd" with tones kept and "1f44d" with them dropped.
std::string join_code(std::span<char32_t const> code_points, SkinTones tones)
{
    std::string code;
    for (char32_t c : code_points) {
        if (c == 0xFE0F || (tones == SkinTones::Drop && is_skin_tone(c)))
            continue;
        if (!code.empty())
            code.push_back('-');
        code += fmt::format("{:x}", static_cast<uint32_t>(c));
    }
    return code;
}

}

std::optional<std::string_view> emoji_code(std::span<char32_t const> code_points)
{
    auto code = join_code(code_points, SkinTones::Keep);
    if (code.empty())
        return std::nullopt;
    if (auto found = find_code(code))
        return found;
    // Without a tone the second code would equal the one just missed.
    if (std::none_of(code_points.begin(), code_points.end(), is_skin_tone))
        return std::nullopt;
    auto untoned = join_code(code_points, SkinTones::Drop);
    // A skin tone standing alone leaves nothing to look up.
    if (untoned.empty())
        return std::nullopt;
    return find_code(untoned);
}

}
