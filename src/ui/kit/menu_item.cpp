/*
 * Provides the popup menu's frame and rows, and the check box. Both controls reserve their space,
 * paint from the active palette when visible, and then act on the click. A clicked row closes its
 * menu and reports true, while the check box changes the caller's value in place.
 */
#include "ui/kit/menu_item.h"

#include "ui/core/ui.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"

namespace ui::kit {

Frame menu_frame()
{
    auto const& p = theme::active_palette();
    return Frame::none()
        .with_inner_margin(Margin::same(6))
        .with_fill(p.surface)
        .with_stroke({ 1, p.border_strong })
        .with_rounding(CornerRadii::same(12))
        .with_shadow(Shadow { { 0, 18 }, 50, 0, p.shadow });
}

bool menu_item(Ui& ui, Icon icon, std::string_view label, Danger danger)
{
    auto const& p = theme::active_palette();
    bool is_danger = danger == Danger::Yes;
    // The text is laid out before the row is allocated, because its width counts towards the
    // row's. The final colour is passed when the galley is painted.
    auto galley = text_galley(ui.ctx(), label, 14, 500, Color::white());
    // With an icon the text starts after the 11 inset, the icon's 16 and a gap of 10.
    float inset = has_icon(icon) ? 37 : 11;
    // The widest of three wins: a label of 100 with an icon needs 37 + 100 + 16 = 153, so with 120
    // available the row is 180 wide.
    float width = std::max({ inset + galley->size().x + 16, ui.available_width(), 180.0f });
    auto [rect, response] = ui.allocate_exact_size({ width, 36 }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        if (response.hovered)
            painter.rect_filled(rect, 8, is_danger ? p.danger_soft : p.control_hover);
        float middle = rect.center().y;
        if (has_icon(icon))
            icons::paint_icon(painter, Rect::from_min_size({ rect.left() + 11, middle - 8 }, { 16, 16 }), icon,
                is_danger ? p.danger : p.text_muted);
        painter.galley({ rect.left() + inset, middle - galley->size().y / 2 }, galley, is_danger ? p.danger : p.text);
    }
    response.on_hover_cursor(Cursor::PointingHand);
    if (!response.clicked)
        return false;
    // Reached on a click alone, so hovering over a row leaves the menu open.
    ui.close_menu();
    return true;
}

Response checkbox(Ui& ui, bool& value)
{
    auto [rect, response] = ui.allocate_exact_size({ 18, 18 }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        if (value) {
            theme::gradient_rect(ui.painter(), rect, 5, p.accent_start, p.accent_end);
            icons::paint_icon(ui.painter(), rect.shrink(3.5f), Icon::Check, Color::white());
        } else {
            ui.painter().rect(rect, CornerRadii::same(5), p.field, Stroke { 1.5f, p.border_strong });
        }
    }
    // The value flips after the painting above, so this frame still shows the old state; marking
    // the response lets the caller notice the change.
    if (response.clicked) {
        value = !value;
        response.mark_changed();
    }
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

}
