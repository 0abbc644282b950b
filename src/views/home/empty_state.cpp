/*
 * Draws a badge, a title and a wrapped explanation under one another, each centred, with fixed
 * gaps between them.
 */
#include "views/home/empty_state.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"

#include <algorithm>

namespace home {

using namespace ui;

void empty_state(Ui& ui, icons::Icon icon, std::string_view title, std::string_view body)
{
    auto const& p = theme::active_palette();
    ui.add_space(14);
    ui.vertical_centered([&](Ui& block) {
        auto [badge, unused] = block.allocate_exact_size({ 44, 44 }, Sense::hover());
        block.painter().circle_filled(badge.center(), 22, p.accent_soft);
        icons::paint_icon(block.painter(), Rect::from_center_size(badge.center(), { 20, 20 }), icon, p.accent_text);
        block.add_space(8);
        label(block, title, TextFormat::simple(14.5f, theme::weight::semibold, p.text));
        block.add_space(4);
        // The child Ui and the text job get the same width, so text centred in one is centred in
        // the other. A column 200 wide wraps at 200, one 400 wide at 240.
        float width = std::min(block.available_width(), empty_state_text_width);
        block.allocate_ui_with_layout({ width, block.available_height() }, Layout::top_down(Align::Center), [&](Ui& text) {
            auto job = LayoutJob::simple(body, TextFormat::simple(13, theme::weight::regular, p.text_muted), width);
            // Centres each line within the text; the layout around it only centres the text as a
            // whole.
            job.halign = HAlign::Center;
            galley_label(text, text.ctx().layout(job));
        });
    });
    ui.add_space(6);
}

}
