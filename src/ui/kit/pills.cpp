/*
 * Paints small round markers. count_pill is the one that works through a Ui: it takes layout space
 * and returns a response. The others draw with a Painter at a place the caller has already worked
 * out, and leave the layout alone. Their colours come from the active palette, while count_pill
 * gets both of its colours from the caller.
 */
#include "ui/kit/pills.h"

#include "ui/core/context.h"
#include "ui/core/paint/painter.h"
#include "ui/core/ui.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"

namespace ui::kit {

Response count_pill(Ui& ui, uint64_t count, Color fill, Color text_colour)
{
    auto text = text_galley(ui.ctx(), badge_count_text(count), 10.5f, 700, text_colour);
    // The text gets 5 on either side but the pill is never narrower than its height: a text 6 wide
    // would give 16 and is raised to 17.
    auto [rect, response] = ui.allocate_exact_size({ std::max(text->size().x + 10, 17.0f), 17 }, Sense::hover());
    if (ui.is_rect_visible(rect)) {
        ui.painter().rect_filled(rect, 9, fill);
        ui.painter().galley(rect.center() - text->size() / 2, text);
    }
    return response;
}

void unread_dot(Painter& painter, Vec2 centre, float radius)
{
    if (!painter.is_visible())
        return;
    auto const& p = theme::active_palette();
    painter.circle_filled(centre, radius + 2, p.accent_soft);
    painter.circle_filled(centre, radius, p.accent_text);
}

Rect new_badge(Painter& painter, float right, float centre_y)
{
    auto const& p = theme::active_palette();
    // Measured without the letter spacing set below, so the spaced text takes slightly more than
    // its share of the 14 of padding.
    float width = text_galley(painter.ctx(), "NEW", 10, 700, p.accent_text)->size().x + 14;
    Rect rect = Rect::from_min_max({ right - width, centre_y - 8.5f }, { right, centre_y + 8.5f });
    painter.rect_filled(rect, pill_radius(rect), p.accent_soft);
    auto format = TextFormat::simple(10, 700, p.accent_text);
    format.letter_spacing = 0.4f;
    auto text = painter.ctx().layout_simple("NEW", format);
    painter.galley(rect.center() - text->size() / 2, text);
    return rect;
}

void presence_dot(Painter& painter, Rect rect, Presence presence)
{
    if (!painter.is_visible())
        return;
    auto const& p = theme::active_palette();
    Vec2 centre = rect.right_bottom() - Vec2 { 4.5f, 4.5f };
    // Painted before the coloured dot, so 5.5 - 3.8 = 1.7 of it stays visible as the ring.
    painter.circle_filled(centre, 5.5f, p.surface);
    painter.circle_filled(centre, 3.8f, presence == Presence::Online ? p.success : p.offline);
}

}
