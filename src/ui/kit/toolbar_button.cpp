/*
 * Measures, allocates and paints an icon button with an optional label and count badge. The label
 * is laid out first because its width decides the space asked for, and only the response to that
 * space tells whether the button is lit. The badge is painted last, over the rest.
 */
#include "ui/kit/toolbar_button.h"

#include "ui/core/ui.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"

#include <cmath>

namespace ui::kit {

namespace {

void paint_badge(Painter& painter, Rect rect, uint64_t count, Badge badge)
{
    auto const& p = theme::active_palette();
    bool warning = badge == Badge::Warning;
    Color text_colour = warning ? Color::hex(0x1D1405FF) : Color::white();
    auto text = text_galley(painter.ctx(), badge_count_text(count), 10.5f, 700, text_colour);
    // Text 5 wide gives a pill of 16, as wide as it is high; text 20 wide gives 28.
    float w = std::max(std::max(text->size().x, 8.0f) + 8, 16.0f);
    // The centre lies 3 inside the corner, so the pill's top stands 5 above the button, outside
    // the allocated space.
    Rect pill = Rect::from_center_size({ rect.right() - 3, rect.top() + 3 }, { w, 16 });
    painter.rect_filled(pill, 8, warning ? p.warning : p.accent);
    painter.galley(pill.center() - text->size() / 2, text);
}

}

Response toolbar_button(Ui& ui, ToolbarButton const& b)
{
    float s = b.size;
    std::shared_ptr<Galley const> label;
    if (!b.label.empty())
        label = text_galley(ui.ctx(), b.label, 13.5f, 600, Color::white());
    // At size 34 a label 50 wide gives 96: 8 before the icon, 17 of icon, a gap of 6, the label
    // and 15 after it.
    float width = label ? label->size().x + s + 12 : s;
    auto [rect, response] = ui.allocate_exact_size({ width, s }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        auto& painter = ui.painter();
        bool lit = b.active || response.hovered;
        if (lit)
            painter.rect(rect, CornerRadii::same(8), p.control, Stroke { 1, p.border });
        Color content = lit ? p.text : p.text_secondary;
        float side = std::round(s / 2);
        float icon_left = label ? rect.left() + 8 : rect.center().x - side / 2;
        Rect icon_rect = Rect::from_min_size({ icon_left, rect.center().y - side / 2 }, { side, side });
        if (has_icon(b.icon))
            icons::paint_icon(painter, icon_rect, b.icon, content);
        if (label)
            painter.galley({ icon_rect.right() + 6, rect.center().y - label->size().y / 2 }, label, b.colour.value_or(content));
        if (b.badge != Badge::None && b.count != 0)
            paint_badge(painter, rect, b.count, b.badge);
    }
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

}
