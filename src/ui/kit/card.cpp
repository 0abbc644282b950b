/*
 * Paints a card from back to front: a blurred shadow moved 8 down, a base fill, then the bordered
 * surface.
 */
#include "ui/kit/card.h"

#include "ui/core/paint/painter.h"
#include "ui/kit/palette.h"

namespace ui::kit {

void paint_card(Painter& painter, Rect rect)
{
    auto const& p = theme::active_palette();
    auto radii = CornerRadii::same(16);
    painter.rect_shape(RectShape { .rect = rect.translate({ 0, 8 }), .radii = radii, .fill = p.shadow.scaled(0.7f), .blur = 26 });
    // The card colour is translucent, so without this base the shadow would show through.
    painter.rect_filled(rect, radii, p.background);
    painter.rect(rect, radii, p.card, Stroke { 1, p.border });
}

}
