/*
 * Implements two icon-only buttons that sense clicks, paint when visible and hand their response
 * to the caller. Hover decides the look: the round button gains a disc behind an icon of fixed
 * tint, while the square one changes both fill and tint.
 */
#include "ui/kit/icon_button.h"

#include "ui/core/ui.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"

#include <cmath>

namespace ui::icons {

Response round_icon_button(Ui& ui, Icon icon, float size, Color tint)
{
    auto [rect, response] = ui.allocate_exact_size({ size, size }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        auto& painter = ui.painter();
        // The disc goes first so that the icon lands on top of it.
        if (response.hovered)
            painter.circle(rect.center(), size / 2, p.control_hover, Stroke { 1, p.border });
        // Rounded to a whole number of points: a size of 33 gives an icon of 17.
        float side = std::round(size / 2);
        paint_icon(painter, Rect::from_center_size(rect.center(), { side, side }), icon, tint);
    }
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

Response icon_button(Ui& ui, Icon icon, Tone tone, std::string_view hover_text)
{
    auto [rect, response] = ui.allocate_exact_size({ 28, 28 }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        bool danger = tone == Tone::Danger;
        // At rest a danger button looks like a normal one; its tone shows once it is hovered.
        Color tint = p.text_muted;
        if (response.hovered) {
            ui.painter().rect_filled(rect, 8, danger ? p.danger_soft : p.control_hover);
            tint = danger ? p.danger : p.text;
        }
        paint_icon(ui.painter(), Rect::from_center_size(rect.center(), { 15, 15 }), icon, tint);
    }
    response.on_hover_text(hover_text);
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

}
