/*
 * Paints a finished rich text layout in three layers and finds the link or mention under the
 * pointer on the way. Pills, underlines and emoji squares all come from the character rectangles
 * of the same galley, moved by the same origin, so layout and painting must agree on style and
 * position. Emoji pictures are requested as they are painted and appear in a later paint if they
 * are not there yet. Previews run the same path after shortening their text until its layout fits.
 */
#include "ui/rich/rich_paint.h"

#include "ui/core/context.h"
#include "ui/core/text/utf8.h"
#include "ui/core/ui.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/rich/emoji_codes.h"
#include "ui/rich/split_runs.h"

#include <cmath>
#include <fmt/core.h>

namespace rich {

namespace {

constexpr float pill_margin = 3;
constexpr float pill_half_height = 0.68f;
constexpr float pill_radius = 8;
constexpr std::string_view ellipsis = "\u2026";

bool contains(std::optional<ui::Vec2> pointer, ui::Rect rect)
{
    return pointer && rect.contains(*pointer);
}

// All characters but the last two, then the ellipsis: the first step
// removes two characters, each further one the previous ellipsis and one.
std::string shortened(std::string_view text)
{
    size_t count = ui::utf8::count(text);
    // Counted in characters and then turned into a byte offset, so no UTF-8 sequence is cut:
    // "Hello" becomes "Hel…", then "He…".
    size_t keep = count >= 2 ? count - 2 : 0;
    return fmt::format("{}{}", text.substr(0, ui::utf8::byte_offset(text, keep)), ellipsis);
}

}

std::string emoji_picture_key(std::string_view code)
{
    return fmt::format("/emoji/{}.webp", code);
}

// The order of the passes matters: pills, text, underlines, then pictures over their transparent
// placeholders. A layout without a galley paints nothing and reports no target.
RichTarget paint_rich_text(ui::PictureSource& pictures, ui::Painter& painter, RichLayout const& layout, ui::Vec2 origin,
    RichStyle const& style)
{
    RichTarget target;
    if (!layout.galley)
        return target;
    auto const& palette = ui::theme::active_palette();
    auto pointer = painter.ctx().input().pointer_pos();
    auto const& galley = *layout.galley;
    // Spans wholly outside the clip rectangle are neither painted nor
    // looked at (a message of thousands of emoji paints the ones in view).
    ui::Rect const clip = painter.clip_rect();
    auto outside = [&](RichSpan const& span) {
        // An empty span has no last character; leaving here also keeps `end - 1` from wrapping
        // around at zero.
        if (span.end <= span.first)
            return true;
        float top = galley.cursor_rect(span.first).min.y + origin.y;
        float bottom = galley.cursor_rect(span.end - 1).max.y + origin.y;
        return bottom < clip.min.y || top > clip.max.y;
    };

    // Pills go under the text so that the mention's letters stay readable.
    for (auto const& span : layout.spans) {
        auto const* mention = std::get_if<Run::Mention>(&span.run.value);
        if (!mention || outside(span))
            continue;
        for (auto const& row : span_rects(galley, origin, span.first, span.end)) {
            float cy = row.center().y;
            float half = pill_half_height * style.size;
            // At size 15 the pill reaches 10.2 above and below the row's centre. The side margin
            // fills the room the layout leaves around a mention.
            auto pill = ui::Rect::from_min_max({ row.min.x - pill_margin, cy - half }, { row.max.x + pill_margin, cy + half });
            painter.rect_filled(pill, pill_radius, mention->is_me ? palette.accent : style.mention_fill);
            // A mention wrapped over two rows has two pills, and the target carries the one
            // actually under the pointer. The first hit is kept.
            if (std::holds_alternative<RichTarget::None>(target.value) && contains(pointer, pill))
                target.value = RichTarget::Mention { mention->name, pill };
        }
    }

    painter.galley(origin, layout.galley);

    for (auto const& span : layout.spans) {
        auto const* link = std::get_if<Run::Link>(&span.run.value);
        if (!link || outside(span))
            continue;
        auto rows = span_rects(galley, origin, span.first, span.end);
        // Every row of a wrapped link lights up together.
        bool hovered = std::any_of(rows.begin(), rows.end(), [&](ui::Rect r) { return contains(pointer, r); });
        auto colour = style.link_colour;
        // A white link stays white under the pointer; other colours change to the focus colour.
        if (hovered && colour != ui::Color::white())
            colour = palette.border_focus;
        for (auto const& row : rows) {
            // The half puts a line one unit thick between whole coordinates: a row centred at 100
            // with size 15 gives 107.4, rounded to 107, so the line at 107.5 covers 107 to 108.
            float y = std::round(row.center().y + 0.36f * style.size + 2) + 0.5f;
            painter.hline(row.min.x, row.max.x, y, { 1, colour });
        }
        // Replaces a mention found in the first pass, so a link wins where both contain the
        // pointer.
        if (hovered)
            target.value = RichTarget::Link { link->url };
    }

    for (auto const& span : layout.spans) {
        auto const* emoji = std::get_if<Run::Emoji>(&span.run.value);
        if (!emoji || outside(span))
            continue;
        for (auto const& row : span_rects(galley, origin, span.first, span.end)) {
            // The cell is slightly wider than the picture, so the square is centred in it: at size
            // 15, 21 in a cell of about 22.5.
            auto square = ui::Rect::from_center_size(row.center(), { layout.emoji_size, layout.emoji_size });
            paint_emoji_image(pictures, painter, square, emoji->code);
        }
    }
    return target;
}

void paint_emoji_image(ui::PictureSource& pictures, ui::Painter& painter, ui::Rect rect, std::string_view code)
{
    auto key = emoji_picture_key(code);
    // Asked for at every paint; the source ignores a key it already has or is fetching.
    pictures.request_picture(key);
    // Until the picture arrives the transparent placeholder keeps the
    // space empty.
    if (auto picture = pictures.picture(key))
        painter.image(picture->texture, rect, ui::Rect::from_min_max({ 0, 0 }, { 1, 1 }), ui::Color::white());
}

void paint_emoji(ui::PictureSource& pictures, ui::Painter& painter, ui::Rect rect, std::string_view text)
{
    auto points = ui::utf8::decode_all(text);
    if (auto code = emoji_code(points)) {
        paint_emoji_image(pictures, painter, rect, *code);
        return;
    }
    // Emoji outside the table are drawn as text at 0.8 of the height: 16 in a rectangle 20 high.
    auto format = ui::TextFormat::simple(0.8f * rect.height(), ui::theme::weight::regular, ui::theme::active_palette().text);
    painter.text(rect.center(), ui::Align2::CenterCenter, text, format);
}

ui::Response preview_line(ui::PictureSource& pictures, ui::Ui& ui, std::string_view text, float size, ui::Color colour,
    float max_width)
{
    RichStyle style { size, colour, colour, colour, ui::Color::transparent() };
    auto lay_out = [&](std::string_view piece) {
        Runs runs;
        split_emoji(piece, runs);
        // With an infinite wrap width the text is never broken for width, so the galley's width
        // can be compared with the limit.
        return layout_runs(ui, runs, style, std::numeric_limits<float>::infinity());
    };
    std::string current(text);
    auto layout = lay_out(current);
    // A lone ellipsis shortens to itself, so the loop must stop there even when it is still too
    // wide. Each earlier step drops one more character and lays the text out again.
    while (layout.galley->size().x > max_width && !current.empty() && current != ellipsis) {
        current = shortened(current);
        layout = lay_out(current);
    }
    // Space is taken for the shortened text, not for `max_width`, so the response covers just what
    // is drawn.
    auto [rect, response] = ui.allocate_exact_size(layout.galley->size(), ui::Sense::hover());
    paint_rich_text(pictures, ui.painter(), layout, rect.min, style);
    return response;
}

}
