/*
 * Draws the push buttons, which share one sequence: lay out the label, derive the width from it,
 * allocate the rectangle, paint if it is visible, and return the response. The label has to come
 * first because a fitted width depends on it, and the allocation has to precede the painting
 * because the colours depend on the hover state in the response. Primary and secondary buttons
 * size themselves through measure and their metrics; the danger button has no icon and does its
 * own sum.
 */
#include "ui/kit/push_buttons.h"

#include "ui/core/ui.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"

namespace ui::kit {

namespace {

constexpr uint16_t label_weight = 600;

struct Measured {
    std::shared_ptr<Galley const> label;
    float width;
};

// Lays out the label and settles the button's width. Fixed returns the given width as it is, even
// when the label is wider; Fitted ignores it. A secondary button 36 high with an icon and a label
// 50 wide gets 24 + 50 + 16 + 7 = 97, where 7 is the gap between icon and label.
Measured measure(Ui& ui, ButtonMetrics const& m, Icon icon, std::string_view label, Width width_kind, float width)
{
    auto galley = text_galley(ui.ctx(), label, m.label_size, label_weight, Color::white());
    if (width_kind == Width::Fixed)
        return { galley, width };
    float content = galley->size().x + (has_icon(icon) ? m.icon_side + 7 : 0);
    return { galley, m.padding + content };
}

}

// The padding counts both sides together. Label and padding step up at 40 but the icon already at
// 34, so a height of 36 combines the small label of 13 with the large icon of 16.
ButtonMetrics primary_metrics(float h)
{
    return { h >= 40 ? 15.0f : 13.0f, h >= 40 ? 44.0f : 26.0f, h >= 34 ? 16.0f : 14.0f };
}

ButtonMetrics secondary_metrics(float h)
{
    return { h >= 40 ? 14.5f : 13.0f, h >= 40 ? 36.0f : 24.0f, h >= 34 ? 16.0f : 14.0f };
}

Response primary_button(Ui& ui, Icon icon, std::string_view label, float height, Width width_kind, float width,
    Enabled enabled)
{
    auto metrics = primary_metrics(height);
    auto [galley, w] = measure(ui, metrics, icon, label, width_kind, width);
    bool on = enabled == Enabled::Yes;
    // A disabled button still takes its space and returns a response, but it senses hovering only
    // and so reports no click.
    auto [rect, response] = ui.allocate_exact_size({ w, height }, on ? Sense::click_only() : Sense::hover());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        auto& painter = ui.painter();
        // The glow goes down before the gradient so that it lies behind the button; moved down by
        // 6, it shows mostly below the lower edge.
        if (on && response.hovered) {
            Rect glow = rect.translate({ 0, 6 });
            painter.rect_shape(RectShape { .rect = glow, .radii = CornerRadii::same(pill_radius(glow)),
                .fill = p.focus_ring.scaled(0.7f), .blur = 20 });
        }
        float scale = on ? 1.0f : 0.5f;
        theme::gradient_rect(painter, rect, 255, p.accent_start.scaled(scale), p.accent_end.scaled(scale));
        Color content = on ? Color::white() : Color::white().scaled(0.75f);
        paint_icon_and_label(painter, rect, icon, metrics.icon_side, galley, content);
    }
    if (on)
        response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

Response secondary_button(Ui& ui, Icon icon, std::string_view label, float height, Width width_kind, float width,
    Color colour)
{
    auto metrics = secondary_metrics(height);
    auto [galley, w] = measure(ui, metrics, icon, label, width_kind, width);
    auto [rect, response] = ui.allocate_exact_size({ w, height }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        bool hot = response.hovered;
        ui.painter().rect(rect, CornerRadii::same(8), hot ? p.control_hover : p.control,
            Stroke { 1, hot ? p.border_strong : p.border });
        paint_icon_and_label(ui.painter(), rect, icon, metrics.icon_side, galley, colour);
    }
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

Response danger_button(Ui& ui, std::string_view label, float height, Width width_kind, float width)
{
    auto galley = text_galley(ui.ctx(), label, 14, label_weight, Color::white());
    // 36 is the padding of both sides together: a label 80 wide gives a button of 116.
    float w = width_kind == Width::Fixed ? width : galley->size().x + 36;
    auto [rect, response] = ui.allocate_exact_size({ w, height }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        auto const& p = theme::active_palette();
        Color fill = response.hovered ? p.danger_soft.scaled(1.6f) : p.danger_soft;
        ui.painter().rect(rect, CornerRadii::same(8), fill, Stroke { 1, p.danger.scaled(0.35f) });
        paint_icon_and_label(ui.painter(), rect, no_icon, 0, galley, p.danger);
    }
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

}
