/*
 * Scrolls a child Ui vertically inside a clipped viewport, with state kept in memory under the
 * area's id. The first half settles the offset from a running animation or an imposed value and
 * shifts the content up by it. The second half measures the content, then applies scroll requests,
 * bar drags and the wheel in that order. Those changes move the stored offset after the content
 * was laid out, so they show in the next frame and ask for a repaint.
 */
#include "ui/core/scroll_area.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

struct ScrollState {
    float offset { 0 };
    float content_height { 0 };
    float viewport_height { 0 };
    // An animated scroll in progress.
    bool animating { false };
    float animation_from { 0 };
    float animation_to { 0 };
    double animation_start { 0 };
    // Dragging the bar: the offset and pointer position at the press.
    float drag_offset { 0 };
    // Time of the last wheel scroll that moved the content; the start value lies far enough back
    // that a new bar is dormant.
    double last_activity { -1e9 };
};

constexpr float animation_seconds = 0.25f;

// Zero when the content fits the viewport, so the offset is then pinned to the top.
float max_offset(ScrollState const& s)
{
    return std::max(0.0f, s.content_height - s.viewport_height);
}

}

ScrollArea::Prepared ScrollArea::begin(Ui& ui) const
{
    // An explicit id wins, then one made from the salt; otherwise the parent Ui supplies it.
    Id id = !m_id.is_null() ? m_id : (!m_salt.is_null() ? Id::make("scroll").with(m_salt) : ui.make_id("scroll-area"));
    auto& memory = ui.ctx().memory();
    ScrollState& state = memory.get_or_insert<ScrollState>(id);
    // A height known in advance replaces last frame's measurement before it is used for shrinking
    // and clamping below.
    if (m_content_height)
        state.content_height = std::max(0.0f, *m_content_height);

    Rect room = ui.available_rect();
    float height = room.height();
    if (m_max_height)
        height = std::min(height, *m_max_height);
    // A height of 0 means nothing was measured yet; shrinking to it would leave no viewport at
    // all.
    if (m_auto_shrink && state.content_height > 0)
        height = std::min(height, state.content_height);
    Rect viewport = Rect::from_min_size(room.min, { room.width(), std::max(0.0f, height) });

    if (state.animating) {
        float t = static_cast<float>((ui.ctx().time() - state.animation_start) / animation_seconds);
        if (t >= 1) {
            state.offset = state.animation_to;
            state.animating = false;
        } else {
            // Quadratic ease-out, fast at first: halfway through, e is 1 - 0.5 * 0.5 = 0.75, so a
            // scroll from 0 to 200 has reached 150.
            float e = 1 - (1 - t) * (1 - t);
            state.offset = state.animation_from + (state.animation_to - state.animation_from) * e;
            ui.ctx().request_repaint();
        }
    }
    // An imposed offset also ends the animation, which would otherwise move the content away again
    // next frame.
    if (m_offset) {
        state.offset = *m_offset;
        state.animating = false;
    }
    state.viewport_height = viewport.height();
    // Last frame's content height bounds the offset; before the content was
    // ever measured an imposed offset is kept as it is.
    if (state.content_height > 0)
        state.offset = std::clamp(state.offset, 0.0f, max_offset(state));
    else
        state.offset = std::max(state.offset, 0.0f);
    // Content is placed on whole physical pixels: 10.3 at 1.5 pixels per point is 15.45 pixels,
    // rounded to 15, giving 10. The stored offset stays unrounded, so small movements still add
    // up.
    float offset = std::round(state.offset * ui.ctx().pixels_per_point()) / ui.ctx().pixels_per_point();

    // The content may grow far beyond the viewport; the clip rectangle set below hides what lies
    // outside.
    Rect content_max = Rect::from_min_size({ viewport.min.x, viewport.min.y - offset }, { viewport.width(), 1e6f });
    Ui content = ui.child(content_max, Layout::top_down(), id);
    content.set_clip_rect(ui.clip_rect().intersect(viewport));
    content.set_enclosing_scroll_area(id);
    return { std::move(content), id, viewport, offset };
}

ScrollAreaOutput ScrollArea::end(Ui& ui, Prepared& p) const
{
    auto& ctx = ui.ctx();
    // The state was inserted by the first half, which must have run with the same id before this.
    auto& state = *ctx.memory().find_mut<ScrollState>(p.id);
    // Uses the rounded offset the content was laid out with, not state.offset, so the measured
    // height and the request positions match what was drawn.
    float content_top = p.viewport.min.y - p.offset;
    state.content_height = p.content_height ? std::max(0.0f, *p.content_height) : std::max(0.0f, p.content.min_rect().max.y - content_top);
    state.viewport_height = p.viewport.height();

    // Scroll requests from the content, in content coordinates of this frame.
    if (auto request = ctx.memory().remove<ScrollRequest>(p.id.with("scroll-request")); request && request->frame == ctx.frame_number()) {
        // A request from an earlier frame has been removed from memory without being applied, as
        // its rectangle belongs to an old layout.
        float top = request->rect.min.y - content_top;
        float bottom = request->rect.max.y - content_top;
        float target = state.offset;
        float view = state.viewport_height;
        // Without an alignment the scroll is the smallest that helps: with a view of 100 at offset
        // 50, a row from 160 to 180 gives 180 - 100 = 80, and a row already in view leaves the
        // offset alone.
        if (!request->align) {
            if (top < state.offset)
                target = top;
            else if (bottom > state.offset + view)
                target = bottom - view;
        } else if (*request->align == Align::Min) {
            target = top;
        } else if (*request->align == Align::Center) {
            // A row from 300 to 340 in a view of 100 gives 320 - 50 = 270, before clamping.
            target = (top + bottom) / 2 - view / 2;
        } else {
            target = bottom - view;
        }
        target = std::clamp(target, 0.0f, max_offset(state));
        if (request->animated && std::abs(target - state.offset) > 0.5f) {
            state.animating = true;
            state.animation_from = state.offset;
            state.animation_to = target;
            state.animation_start = ctx.time();
        } else {
            state.animating = false;
            state.offset = target;
        }
        ctx.request_repaint();
    }

    // The floating bar: a thin handle over the right edge, wider and more
    // opaque while the pointer is near it or drags it.
    auto const& scroll = ui.style().spacing.scroll;
    float max = max_offset(state);
    Response bar;
    if (max > 0.5f) {
        float width = scroll.bar_width;
        Rect track = Rect::from_min_max({ p.viewport.max.x - width - scroll.bar_outer_margin, p.viewport.min.y },
            { p.viewport.max.x - scroll.bar_outer_margin, p.viewport.max.y });
        bar = ui.interact(track, p.id.with("bar"), Sense::drag_only());
        float view = state.viewport_height;
        // The handle takes the visible share of the track: a view of 200 over content of 1000
        // gives 40, unless the minimum length is larger. It never exceeds the view.
        float handle_length = std::max(scroll.handle_min_length, view * view / std::max(state.content_height, 1.0f));
        handle_length = std::min(handle_length, view);
        if (bar.drag_started)
            state.drag_offset = state.offset;
        if (bar.dragged) {
            Vec2 origin = ctx.input().press_origin().value_or(track.center());
            Vec2 now = ctx.input().interact_pos().value_or(origin);
            float travel = std::max(1.0f, view - handle_length);
            // Measured from the press, not summed frame by frame, so the handle stays with the
            // pointer even after being clamped at an end. With a view of 200, a handle of 40 and
            // max 800, moving 16 of the 160 travel scrolls by 80.
            state.offset = std::clamp(state.drag_offset + (now.y - origin.y) * max / travel, 0.0f, max);
            state.animating = false;
            ctx.request_repaint();
        }
        // The division needs max above zero, which the check around this block ensures.
        float handle_top = p.viewport.min.y + (view - handle_length) * (state.offset / max);
        bool hot = bar.hovered || bar.dragged;
        bool active = hot || ctx.time() - state.last_activity < 1.0;
        float handle_opacity = bar.dragged ? scroll.interact_handle_opacity : active ? scroll.active_handle_opacity : scroll.dormant_handle_opacity;
        float background_opacity = bar.dragged ? scroll.interact_background_opacity : active ? scroll.active_background_opacity : scroll.dormant_background_opacity;
        float drawn = hot ? width : scroll.floating_width;
        float inner = scroll.bar_inner_margin;
        Rect handle = Rect::from_min_max({ track.max.x - drawn, handle_top + inner }, { track.max.x - inner / 2, handle_top + handle_length - inner });
        Color fg = ui.visuals().text_color();
        Painter painter = ui.painter().with_clip_rect(p.viewport);
        if (background_opacity > 0)
            painter.rect_filled(Rect::from_min_max({ track.max.x - drawn, track.min.y }, track.max), CornerRadii::same(drawn / 2), ui.visuals().extreme_bg_color.scaled(background_opacity));
        if (handle_opacity > 0)
            painter.rect_filled(handle, CornerRadii::same(drawn / 2), fg.scaled(handle_opacity));
        // Wakes up when the second of activity runs out, so the bar can fade without other input:
        // 0.4 s after the last scroll this waits 0.6 s.
        if (active && !hot)
            ctx.request_repaint_after(1.0 - (ctx.time() - state.last_activity));
    }

    // The wheel over the viewport (when nothing nested took it first).
    auto& input = ctx.input();
    Vec2 delta = input.scroll_delta();
    if (delta.y != 0) {
        auto pos = input.pointer_pos();
        // The pointer must be in the viewport and this layer topmost there, so a popup above the
        // area keeps its wheel input.
        if (pos && p.viewport.contains(*pos) && ctx.layer_accepts_input(ui.painter().layer()) && ctx.is_topmost_at(ui.painter().layer(), *pos)) {
            float before = state.offset;
            state.offset = std::clamp(state.offset - delta.y, 0.0f, max);
            state.animating = false;
            // At either end the offset does not change and the wheel is left unconsumed, so an
            // enclosing area that ends later can scroll instead.
            if (state.offset != before) {
                input.consume_scroll();
                state.last_activity = ctx.time();
                ctx.request_repaint();
            }
        }
    }
    state.offset = std::clamp(state.offset, 0.0f, std::max(max, 0.0f));

    ui.allocate_rect(p.viewport, Sense::hover());
    ScrollAreaOutput out;
    out.id = p.id;
    // This is the offset for the next frame; the content of this one was drawn at p.offset.
    out.offset = state.offset;
    out.content_height = state.content_height;
    out.viewport_height = state.viewport_height;
    out.inner_rect = p.viewport;
    out.visible_rect = p.viewport;
    return out;
}

}
