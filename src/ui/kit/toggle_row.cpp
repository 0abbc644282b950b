/*
 * Draws a switch with its label and flips the caller's bool on a click. Both parts sense clicks
 * and their responses are joined, so the row acts as one control. The flip comes after the
 * painting, so the knob shows its new side on the next call.
 */
#include "ui/kit/toggle_row.h"

#include "ui/core/ui.h"
#include "ui/core/widgets.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"

namespace ui::kit {

Response toggle_row(Ui& ui, bool& value, std::string_view label)
{
    auto const& p = theme::active_palette();
    auto response = ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(10);
        auto [rect, knob] = row.allocate_exact_size({ 36, 20 }, Sense::click_only());
        if (row.is_rect_visible(rect)) {
            auto& painter = row.painter();
            float knob_x;
            if (value) {
                theme::gradient_rect(painter, rect, 255, p.accent_start, p.accent_end);
                // Ten is half the switch's height, so the knob of radius 7 keeps a margin of 3 at
                // the end and above and below.
                knob_x = rect.right() - 10;
            } else {
                painter.rect(rect, CornerRadii::same(pill_radius(rect)), p.control_hover, Stroke { 1, p.border_strong });
                knob_x = rect.left() + 10;
            }
            painter.circle_filled({ knob_x, rect.center().y }, 7, Color::white());
        }
        LabelOptions options;
        options.sense = Sense::click_only();
        return knob | ui::label(row, label, TextFormat::simple(14.5f, 400, p.text), options);
    });
    if (response.clicked) {
        value = !value;
        // The value is flipped here rather than by a core widget, so the change has to be recorded
        // on the response by hand.
        response.mark_changed();
    }
    response.on_hover_cursor(Cursor::PointingHand);
    return response;
}

}
