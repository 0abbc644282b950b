/*
 * Places a floating area, lays out its content and reports the result in two halves around the
 * caller's drawing. begin works from the size stored last time, since the content is not measured
 * yet; end measures it, fills the frame and stores the size for the next frame. Both must run in
 * the same frame with the same Prepared value.
 */
#include "ui/core/area.h"

#include "ui/core/measured_size.h"

#include <algorithm>

namespace ui {

std::optional<Vec2> Area::last_size(Context& ctx, Id id)
{
    return last_measured_size(ctx, id);
}

LayerId Area::layer(Context& ctx) const
{
    Order order = m_order;
    // Raises lower orders to Modal while a modal is being drawn; an order already above Modal
    // stays as it is.
    if (!ctx.current_modal().is_null() && order < Order::Modal)
        order = Order::Modal;
    return { order, m_id };
}

Area::Prepared Area::begin(Context& ctx) const
{
    LayerId layer_id = layer(ctx);
    Frame frame = m_frame.value_or(Frame::none());
    auto known = last_measured_size(ctx, m_id);
    Vec2 size = m_size.value_or(known.value_or(Vec2 {}));
    // An unconstrained area anchored at its left top can be placed without knowing its size, so it
    // is visible from its first frame.
    bool sizing_pass = !m_size && !known && (m_pivot != Align2::LeftTop || m_constrain);
    Vec2 pos = m_pos.value_or(ctx.screen_rect().min);
    Rect rect = align_box(pos, size, m_pivot);
    if (m_constrain) {
        Rect screen = ctx.screen_rect();
        Vec2 min = rect.min;
        // On a screen from 0 to 800, a 300 wide area at 700 moves to 500. If it is 1000 wide, the
        // inner max turns the upper bound -200 into 0, which keeps the clamp range valid and shows
        // the left edge.
        min.x = std::clamp(min.x, screen.min.x, std::max(screen.min.x, screen.max.x - size.x));
        min.y = std::clamp(min.y, screen.min.y, std::max(screen.min.y, screen.max.y - size.y));
        rect = Rect::from_min_size(min, size);
    }
    Painter painter = ctx.layer_painter(layer_id);
    // Both slots are reserved before the content paints, so the shadow and the body lie beneath it
    // although end fills them later.
    ShapeSlot shadow_slot = painter.add_slot();
    ShapeSlot body_slot = painter.add_slot();
    Rect content_max = m_size ? rect.shrink_margin(frame.inner_margin)
                              : Rect::from_min_max(rect.min + frame.inner_margin.left_top(), ctx.screen_rect().max.max(rect.min + Vec2 { 1, 1 }));
    Ui content(ctx, m_id, painter, content_max, Layout::top_down());
    if (m_size)
        content.set_min_width(content_max.width());
    if (Id modal = ctx.current_modal(); !modal.is_null())
        content.set_enclosing_modal(modal);
    if (sizing_pass) {
        content.set_invisible();
        ctx.request_repaint();
    }
    // Clicks on the frame must not fall through to the layers beneath even
    // before the content has registered its widgets: last frame's rectangle
    // stands in for this frame's.
    if (m_interactable && size.x > 0 && size.y > 0 && !sizing_pass)
        ctx.register_layer_rect(layer_id, rect);
    return { std::move(content), layer_id, shadow_slot, body_slot, rect, sizing_pass };
}

Response Area::end(Context& ctx, Prepared& p) const
{
    Frame frame = m_frame.value_or(Frame::none());
    Rect content = p.content.min_rect();
    Rect rect = content.expand_margin(frame.inner_margin);
    if (m_size)
        rect = Rect::from_min_size(rect.min, *m_size);
    Painter painter = ctx.layer_painter(p.layer);
    if (!p.sizing_pass)
        frame.fill_slots(painter, p.shadow_slot, p.body_slot, rect);
    remember_measured_size(ctx, m_id, rect.size());
    if (m_interactable && !p.sizing_pass)
        ctx.register_layer_rect(p.layer, rect);
    return ctx.interact(p.layer, ctx.screen_rect(), rect, m_id, Sense::hover());
}

}
