/*
 * Keeps a horizontal offset per id from frame to frame and moves it by the wheel or by dragging
 * the bar. Both functions must get the same id, because the state they share is found by it.
 * side_scroll_bar stores the content width that side_scroll_offset clamps against.
 */
#include "views/admin/side_scroll.h"

#include "ui/core/paint/painter.h"
#include "ui/kit/palette.h"

#include <algorithm>

namespace ui::admin {

namespace {

struct SideState {
    float offset { 0 };
    // Zero until side_scroll_bar has run for this id, which makes the largest offset 0 too.
    float content_width { 0 };
};

constexpr float bar_height = 10;

}

float side_scroll_offset(Ui& ui, Id id, Rect viewport)
{
    auto& ctx = ui.ctx();
    auto& state = ctx.memory().get_or_insert<SideState>(id);
    float max = side_scroll_max(state.content_width, viewport.width());
    auto& input = ctx.input();
    // Shift turns the wheel sideways.
    float sideways = 0;
    if (input.scroll_delta() != Vec2 {}) {
        for (auto const& event : input.events()) {
            // A real sideways delta wins; otherwise Shift lends the vertical one. A plain vertical
            // wheel adds 0 and is left alone here.
            if (auto const* scroll = std::get_if<event::Scroll>(&event))
                sideways += scroll->delta.x != 0 ? scroll->delta.x : scroll->modifiers.shift ? scroll->delta.y : 0;
        }
    }
    auto pos = input.pointer_pos();
    // The pointer must be over the viewport with no other layer on top, or a popup's wheel would
    // move the table beneath it.
    if (sideways != 0 && max > 0 && pos && viewport.contains(*pos)
        && ctx.is_topmost_at(ui.painter().layer(), *pos)) {
        float before = state.offset;
        state.offset = std::clamp(state.offset - sideways, 0.0f, max);
        // At either end the offset stays the same, so the scroll is not consumed.
        if (state.offset != before) {
            input.consume_scroll();
            ctx.request_repaint();
        }
    }
    // Clamped without any input as well: a widened viewport can leave the old offset beyond the
    // new end.
    state.offset = std::clamp(state.offset, 0.0f, max);
    return state.offset;
}

void side_scroll_bar(Ui& ui, Id id, Rect viewport, float content_width)
{
    auto& ctx = ui.ctx();
    auto& state = ctx.memory().get_or_insert<SideState>(id);
    if (state.content_width != content_width) {
        // A wider or narrower tab shows its new bar in the next frame.
        state.content_width = content_width;
        ctx.request_repaint();
    }
    float view = viewport.width();
    float max = side_scroll_max(content_width, view);
    if (max <= 0)
        return;
    Rect track = Rect::from_min_max({ viewport.left(), viewport.bottom() - bar_height }, viewport.max);
    // A view of 600 over content of 1000 gives a handle of 360, a travel of 240 and a largest
    // offset of 400, so dragging by 24 scrolls by 40. The floor of 1 on travel keeps the division
    // below from hitting zero.
    float length = std::max(24.0f, view * view / content_width);
    float travel = std::max(1.0f, view - length);
    auto bar = ui.interact(track, id.with("bar"), Sense::drag_only());
    if (bar.dragged && bar.drag_delta.x != 0) {
        state.offset = std::clamp(state.offset + bar.drag_delta.x * max / travel, 0.0f, max);
        ctx.request_repaint();
    }
    float left = viewport.left() + travel * (std::clamp(state.offset, 0.0f, max) / max);
    bool hot = bar.hovered || bar.dragged;
    float thickness = hot ? 8 : 4;
    Rect handle = Rect::from_min_max({ left + 2, viewport.bottom() - thickness - 2 }, { left + length - 2, viewport.bottom() - 2 });
    Color colour = theme::active_palette().text.scaled(hot ? 0.6f : 0.35f);
    ui.painter().with_clip_rect(viewport).rect_filled(handle, thickness / 2, colour);
}

}
