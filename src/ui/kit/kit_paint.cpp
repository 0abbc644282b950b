/*
 * Supplies the kit's shared text layout, centred icon-and-label drawing and badge text.
 */
#include "ui/kit/kit_paint.h"

#include "ui/core/context.h"
#include "ui/core/paint/painter.h"
#include "ui/kit/icon_paint.h"

#include <fmt/core.h>

namespace ui::kit {

std::shared_ptr<Galley const> text_galley(Context& ctx, std::string_view text, float size, uint16_t weight, Color color)
{
    return ctx.layout_simple(text, TextFormat::simple(size, weight, color));
}

void paint_icon_and_label(Painter& painter, Rect rect, Icon icon, float icon_side,
    std::shared_ptr<Galley const> const& label, Color color)
{
    // Icon, gap and label are centred as one block. With an icon of 16 and a label 50 wide, the
    // content is 73; in a rectangle from 0 to 100 the icon starts at 13.5 and the label at 36.5.
    // Without an icon the label alone is centred.
    float icon_part = has_icon(icon) ? icon_side + 7 : 0;
    float content = icon_part + label->size().x;
    float left = rect.center().x - content / 2;
    float middle = rect.center().y;
    if (has_icon(icon))
        icons::paint_icon(painter, Rect::from_min_size({ left, middle - icon_side / 2 }, { icon_side, icon_side }), icon, color);
    painter.galley({ left + icon_part, middle - label->size().y / 2 }, label, color);
}

std::string badge_count_text(uint64_t count)
{
    return count >= 100 ? std::string("99+") : fmt::format("{}", count);
}

}
