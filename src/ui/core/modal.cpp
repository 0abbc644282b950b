#include "ui/core/modal.h"

#include "ui/core/measured_size.h"

#include <algorithm>
#include <cmath>

namespace ui {

Modal::Prepared Modal::begin(Context& ctx) const
{
    ctx.register_modal(m_id);
    LayerId layer { Order::Modal, m_id };
    Rect screen = ctx.screen_rect();
    Painter painter = ctx.layer_painter(layer);
    painter.rect_filled(screen, {}, m_backdrop);
    ctx.register_layer_rect(layer, screen);
    // The backdrop senses clicks and drags so that nothing beneath reacts;
    // the frame is registered after it (with last frame's size) so that a
    // click inside the frame never counts as a click on the backdrop.
    Response backdrop = ctx.interact(layer, screen, screen, m_id.with("backdrop"), { true, true, false });
    auto known = last_measured_size(ctx, m_id);
    Vec2 size = known.value_or(Vec2 {});
    Vec2 center = screen.center();
    Rect frame_rect = Rect::from_center_size(center, size);
    frame_rect = Rect::from_min_size(painter.round_to_pixel(frame_rect.min), size);
    Response frame = ctx.interact(layer, screen, frame_rect, m_id.with("frame"), { true, true, false });
    ShapeSlot shadow_slot = painter.add_slot();
    ShapeSlot body_slot = painter.add_slot();

    float width = m_width.value_or(std::max(0.0f, screen.width() - m_frame.inner_margin.left - m_frame.inner_margin.right));
    Rect content_max = Rect::from_min_size(frame_rect.min + m_frame.inner_margin.left_top(), { width, 1e6f });
    Ui content(ctx, m_id, painter, content_max, Layout::top_down());
    if (m_width)
        content.set_min_width(*m_width);
    content.set_enclosing_modal(m_id);
    // The frame is centred by its size; before that is known, the first
    // frame measures the content without showing it.
    bool sizing_pass = !known;
    if (sizing_pass) {
        content.set_invisible();
        ctx.request_repaint();
    }
    ctx.push_current_modal(m_id);
    return { std::move(content), layer, backdrop, frame, shadow_slot, body_slot, sizing_pass };
}

ModalResponse Modal::end(Context& ctx, Prepared& p) const
{
    ctx.pop_current_modal();
    Rect used = p.content.min_rect();
    Rect rect = used.expand_margin(m_frame.inner_margin);
    Painter painter = ctx.layer_painter(p.layer);
    if (!p.sizing_pass)
        m_frame.fill_slots(painter, p.shadow_slot, p.body_slot, rect);
    // The frame is centred by its size in the previous frame.
    remember_measured_size(ctx, m_id, rect.size());

    ModalResponse out;
    out.backdrop = p.backdrop;
    out.frame = p.frame;
    out.backdrop_clicked = p.backdrop.clicked;
    if (auto request = ctx.memory().remove<CloseRequest>(m_id.with("close-request")))
        out.close_requested = request->frame == ctx.frame_number();
    if (!out.backdrop_clicked && !out.close_requested && ctx.is_topmost_modal(m_id) && !ctx.any_popup_open())
        out.escape_pressed = ctx.input().consume_key_if(Key::Escape, [](Modifiers) { return true; });
    if (out.should_close())
        ctx.unregister_modal(m_id);
    return out;
}

}
