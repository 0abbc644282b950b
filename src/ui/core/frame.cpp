/*
 * Builds the preset looks of popups, windows and panels from a style, and paints a frame's shadow
 * and body around content. For wrapped content, begin reserves two shape slots and opens a child
 * region inside both margins; end measures that child, fills the slots and allocates the space in
 * the parent. The slots must be reserved before the content draws, because their place in the
 * painter's order puts the frame beneath it.
 */
#include "ui/core/frame.h"

namespace ui {

Frame Frame::popup(Style const& style)
{
    Frame f;
    f.inner_margin = style.spacing.menu_margin;
    f.rounding = CornerRadii::same(style.visuals.menu_rounding);
    f.shadow = style.visuals.popup_shadow;
    f.fill = style.visuals.window_fill;
    f.stroke = style.visuals.window_stroke;
    return f;
}

Frame Frame::window(Style const& style)
{
    // Starts from the popup look, so fill and stroke stay shared and only margin, rounding and
    // shadow differ.
    Frame f = popup(style);
    f.inner_margin = Margin::same(6);
    f.rounding = CornerRadii::same(style.visuals.window_rounding);
    f.shadow = style.visuals.window_shadow;
    return f;
}

Frame Frame::side_panel(Style const& style)
{
    Frame f;
    f.inner_margin = Margin::symmetric(8, 2);
    f.fill = style.visuals.panel_fill;
    return f;
}

Frame Frame::central_panel(Style const& style)
{
    Frame f;
    f.inner_margin = Margin::same(8);
    f.fill = style.visuals.panel_fill;
    return f;
}

void Frame::fill_slots(Painter& painter, ShapeSlot shadow_slot, ShapeSlot body_slot, Rect rect) const
{
    // Without a shadow its slot is left unset; the body slot is filled either way.
    if (!shadow.is_none()) {
        RectShape s;
        s.rect = rect.translate(shadow.offset).expand(shadow.spread);
        // Radii grow with the spread so the shadow's corners stay concentric with the body's:
        // rounding 6 and spread 4 give 10.
        s.radii = { rounding.nw + shadow.spread, rounding.ne + shadow.spread, rounding.sw + shadow.spread, rounding.se + shadow.spread };
        s.fill = shadow.color;
        s.blur = shadow.blur;
        painter.set_slot(shadow_slot, s);
    }
    RectShape body;
    body.rect = rect;
    body.radii = rounding;
    body.fill = fill;
    body.stroke = stroke;
    painter.set_slot(body_slot, body);
}

void Frame::paint(Painter& painter, Rect rect) const
{
    // The shadow's slot comes first, so the body covers it.
    ShapeSlot a = painter.add_slot();
    ShapeSlot b = painter.add_slot();
    fill_slots(painter, a, b, rect);
}

Frame::Prepared Frame::begin(Ui& ui) const
{
    ShapeSlot shadow_slot = ui.painter().add_slot();
    ShapeSlot body_slot = ui.painter().add_slot();
    Rect room = ui.available_rect().shrink_margin(outer_margin).shrink_margin(inner_margin);
    Ui content = ui.child(room, ui.layout());
    return { std::move(content), shadow_slot, body_slot };
}

Response Frame::end(Ui& ui, Prepared& p) const
{
    Rect rect = p.content.min_rect().expand_margin(inner_margin);
    fill_slots(ui.painter(), p.shadow_slot, p.body_slot, rect);
    // The parent is charged for the outer margin too, although nothing is painted there.
    return ui.allocate_rect(rect.expand_margin(outer_margin), Sense::hover());
}

}
