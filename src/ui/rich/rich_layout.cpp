#include "ui/rich/rich_layout.h"

#include "ui/core/text/layout_job.h"
#include "ui/core/text/utf8.h"
#include "ui/core/ui.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"

#include <algorithm>
#include <cmath>

namespace rich {

namespace {

// The white square stands in for every emoji; it is painted transparent.
constexpr std::string_view placeholder = "\u25A1";
// Room on each side of a mention for its pill.
constexpr float mention_margin = 3;

ui::TextFormat section_format(float size, uint16_t weight, ui::Color colour, float line_height)
{
    auto format = ui::TextFormat::simple(size, weight, colour);
    format.line_height = line_height;
    return format;
}

}

RichStyle RichStyle::other_bubble()
{
    auto const& p = ui::theme::active_palette();
    return { 15, p.text, p.accent_text, p.accent_text, p.accent_faint };
}

RichStyle RichStyle::own_bubble()
{
    auto const& p = ui::theme::active_palette();
    return { 15, ui::Color::white(), p.bubble_own_link, p.bubble_own_link, p.bubble_own_mention };
}

RichLayout layout_runs(ui::Ui& ui, Runs const& runs, RichStyle const& style, float wrap_width, std::optional<ui::Color> edited)
{
    namespace weight = ui::theme::weight;
    float s = style.size;
    float line_height = std::round(1.45f * s);
    float emoji_side = std::round(1.375f * s);

    // The placeholder is sized so that it is a tenth of the font size wider
    // than the emoji square, whatever the font's own width of it.
    auto probe = ui.ctx().layout_simple(placeholder, ui::TextFormat::simple(100, weight::regular, ui::Color::white()));
    float w100 = probe->glyphs().empty() ? probe->size().x : probe->glyphs().front().advance;
    w100 = std::max(w100, 1.0f);
    float placeholder_size = (0.1f * s + emoji_side) * 100 / w100;

    RichLayout result;
    result.emoji_size = emoji_side;
    ui::LayoutJob job;
    job.wrap_width = wrap_width;
    uint32_t chars = 0;
    bool previous_mention = false;
    for (auto const& run : runs) {
        bool is_mention = std::holds_alternative<Run::Mention>(run.value);
        float lead = (is_mention ? mention_margin : 0) + (previous_mention ? mention_margin : 0);
        std::string piece;
        ui::TextFormat format;
        if (auto const* text = std::get_if<Run::Text>(&run.value)) {
            piece = text->text;
            format = section_format(s, weight::regular, style.text_colour, line_height);
        } else if (auto const* link = std::get_if<Run::Link>(&run.value)) {
            piece = link->url;
            format = section_format(s, weight::regular, style.link_colour, line_height);
        } else if (auto const* mention = std::get_if<Run::Mention>(&run.value)) {
            piece = "@" + mention->name;
            auto colour = mention->is_me ? ui::Color::white() : style.mention_colour;
            format = section_format(s, weight::semibold, colour, line_height);
        } else {
            piece = placeholder;
            format = section_format(placeholder_size, weight::regular, ui::Color::transparent(), line_height);
        }
        uint32_t count = static_cast<uint32_t>(ui::utf8::count(piece));
        job.append(piece, lead, format);
        if (!std::holds_alternative<Run::Text>(run.value))
            result.spans.push_back({ run, chars, chars + count });
        chars += count;
        previous_mention = is_mention;
    }
    if (edited)
        job.append(" (edited)", 0, section_format(0.74f * s, weight::regular, *edited, line_height));
    result.galley = ui.ctx().layout(job);
    return result;
}

std::vector<ui::Rect> span_rects(ui::Galley const& galley, ui::Vec2 origin, uint32_t first, uint32_t end)
{
    std::vector<ui::Rect> rects;
    for (uint32_t c = first; c < end; ++c) {
        auto here = galley.cursor_rect(c);
        auto next = galley.cursor_rect(c + 1);
        // The character's own cell: the next character may stand further on,
        // after the leading space of its section (the room a pill needs).
        float right = c < galley.char_count() ? galley.glyphs()[c].x + galley.glyphs()[c].advance : next.min.x;
        // The next cursor sits on a lower row: this character ends its row,
        // so the rectangle reaches the row's end.
        if (next.min.y > here.min.y + 0.5f && c < galley.char_count()) {
            auto const& row = galley.rows()[galley.glyphs()[c].row];
            right = row.rect.max.x;
        }
        auto rect = ui::Rect::from_min_max({ here.min.x + origin.x, here.min.y + origin.y },
            { right + origin.x, here.max.y + origin.y });
        if (!rects.empty() && std::abs(rects.back().min.y - rect.min.y) <= 0.5f)
            rects.back() = rects.back().unite(rect);
        else
            rects.push_back(rect);
    }
    return rects;
}

}
