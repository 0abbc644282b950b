/*
 * Builds captions and the parts that separate groups of rows. section_label only describes the
 * text as a layout job and paints nothing; section_header has the context lay that job out and
 * shows it beside the icon.
 */
#include "ui/kit/sections.h"

#include "ui/core/ui.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/initials.h"
#include "ui/kit/palette.h"

namespace ui::kit {

LayoutJob section_label(std::string_view text, float size, Color colour)
{
    auto format = TextFormat::simple(size, 700, colour);
    format.letter_spacing = 0.1f * size;
    return LayoutJob::simple(upper_case(text), format);
}

Response section_header(Ui& ui, Icon icon, std::string_view title)
{
    auto const& p = theme::active_palette();
    return ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(8);
        // The square is allocated even when there is no icon, so captions start at the same x with
        // or without one.
        auto [rect, response] = row.allocate_exact_size({ 15, 15 }, Sense::hover());
        if (has_icon(icon) && row.is_rect_visible(rect))
            icons::paint_icon(row.painter(), rect, icon, p.accent_text);
        return response | galley_label(row, row.ctx().layout(section_label(title, 11.5f, p.text_muted)));
    });
}

void divider(Ui& ui)
{
    auto [rect, response] = ui.allocate_exact_size({ ui.available_width(), 9 }, Sense::hover());
    if (ui.is_rect_visible(rect))
        ui.painter().hline(rect.left(), rect.right(), rect.center().y, Stroke { 1, theme::active_palette().border });
}

}
