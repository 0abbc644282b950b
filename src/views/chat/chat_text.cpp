#include "views/chat/chat_text.h"

#include <cmath>
#include <numbers>

namespace chat {

namespace {

// The byte length of the UTF-8 sequence a lead byte starts; a stray
// continuation byte counts as one so that a broken text still advances.
std::size_t sequence_length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}

std::string truncate_ellipsis(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    std::size_t count = 0;
    while (pos < text.size() && count < n) {
        pos += sequence_length(static_cast<unsigned char>(text[pos]));
        ++count;
    }
    if (pos >= text.size())
        return std::string(text);
    return std::string(text.substr(0, pos)) + "\u2026";
}

void push_arc_points(float r, ui::Vec2 centre, float start, std::vector<ui::Vec2>& points)
{
    constexpr double step = std::numbers::pi / 12;
    for (int k = 0; k <= 6; ++k) {
        double angle = start + k * step;
        points.push_back({ static_cast<float>(centre.x + r * std::cos(angle)), static_cast<float>(centre.y + r * std::sin(angle)) });
    }
}

}
