#include "views/chat/chat_text.h"

#include "ui/kit/arc_points.h"
#include "util/utf8.h"

#include <numbers>

namespace chat {

std::string truncate_ellipsis(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    std::size_t count = 0;
    // A broken sequence counts as one character, so a broken text still
    // advances and is never cut inside a sequence it starts.
    while (pos < text.size() && count < n) {
        pos += util::read_utf8_sequence(text.substr(pos)).length;
        ++count;
    }
    if (pos >= text.size())
        return std::string(text);
    return std::string(text.substr(0, pos)) + "\u2026";
}

void push_arc_points(float r, ui::Vec2 centre, float start, std::vector<ui::Vec2>& points)
{
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    ui::icons::append_arc_points_radians(points, { centre, r, start, start + quarter, 6 }, 0, 6);
}

}
