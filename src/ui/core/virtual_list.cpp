#include "ui/core/virtual_list.h"

#include "ui/core/row_heights.h"

#include <algorithm>

namespace ui {

namespace {

// Rows are laid out in regions this tall at most.
constexpr float row_room = 1e5f;

struct ListState {
    RowHeights rows;
    // The row at the top of the view after the last frame, and how far its
    // top lay below the view's top (zero or negative).
    bool anchored { false };
    Id anchor_key;
    size_t anchor_index { 0 };
    double anchor_delta { 0 };
    double offset { 0 };
};

}

VirtualListOutput VirtualList::show(Ui& ui, size_t count, util::FunctionRef<RowId(size_t)> row_id,
    util::FunctionRef<void(Ui&, size_t)> draw_row) const
{
    auto& ctx = ui.ctx();
    auto& state = ctx.memory().get_or_insert<ListState>(m_id);
    auto& rows = state.rows;
    rows.sync(count, row_id, m_revision, m_estimate);

    Rect room = ui.available_rect();
    float width = std::max(0.0f, room.width());
    float view = std::max(0.0f, m_max_height ? std::min(room.height(), *m_max_height) : room.height());
    rows.set_width(width);

    VirtualListOutput out;
    // Lays a row out unseen to learn its height, when it is not known at
    // this width and version. The region has the id the row is drawn with.
    Ui measuring = ui.child(Rect::from_min_size(room.min, { width, row_room }), Layout::top_down(), m_id);
    auto measure = [&](size_t i) {
        RowId id = row_id(i);
        if (rows.is_current(i, id.version))
            return;
        ctx.begin_measuring();
        Ui row = measuring.child(Rect::from_min_size(room.min, { width, row_room }), Layout::top_down(), id.key);
        row.set_invisible();
        row.set_enabled(false);
        row.set_clip_rect(Rect::nothing());
        draw_row(row, i);
        ctx.end_measuring();
        rows.record(i, id.version, std::max(0.0f, row.min_rect().max.y - room.min.y));
        ++out.measured;
    };

    // Where this frame's view starts: a row (the target, the imposed offset
    // or last frame's anchor) at a distance from the view's top, or the end.
    std::optional<size_t> anchor;
    double delta = 0;
    if (m_target) {
        if (auto i = rows.index_of(m_target->key)) {
            out.target_found = true;
            anchor = *i;
            measure(*i);
            double h = rows.height(*i);
            double margin = m_target->margin;
            if (!m_target->align) {
                double now = rows.top(*i) - state.offset;
                delta = now < margin ? margin : now + h > view - margin ? view - h - margin : now;
            } else if (*m_target->align == Align::Min) {
                delta = margin;
            } else if (*m_target->align == Align::Center) {
                delta = (view - h) / 2;
            } else {
                delta = view - h - margin;
            }
        }
    }
    bool to_end = !anchor && m_stick;
    if (!anchor && !to_end && count > 0) {
        if (m_offset) {
            anchor = rows.find(*m_offset);
            delta = rows.top(*anchor) - *m_offset;
        } else if (state.anchored) {
            anchor = rows.index_of(state.anchor_key).value_or(std::min(state.anchor_index, count - 1));
            delta = state.anchor_delta;
        }
    }

    // Rows above the anchor that will show (or lie in the overscan) are
    // measured before anything is placed, so that the anchor stays put.
    {
        double y = anchor ? delta : view;
        size_t i = anchor ? *anchor : count;
        if (anchor || to_end) {
            while (i > 0 && y > -m_overscan) {
                --i;
                measure(i);
                y -= rows.height(i);
            }
        }
    }
    double total = rows.total();
    // Content that may be shorter than the view is measured whole: where
    // it stands depends on all of it.
    if (m_short == ShortContent::AtEnd && total < view) {
        for (size_t i = 0; i < count; ++i)
            measure(i);
        total = rows.total();
    }
    double offset = anchor ? rows.top(*anchor) - delta : to_end ? total - view : 0;
    offset = std::clamp(offset, 0.0, std::max(0.0, total - view));
    double shift = m_short == ShortContent::AtEnd && total < view ? view - total : 0;

    auto area = ScrollArea::vertical().id(m_id).vertical_scroll_offset(static_cast<float>(offset)).content_height(static_cast<float>(total + shift));
    if (m_max_height)
        area.max_height(*m_max_height);
    auto p = area.begin(ui);

    // The rows in view plus the overscan, each placed right below the one
    // before it (positions relative to the view in doubles, so that rows far
    // down a long list stay on whole pixels).
    double drawn_offset = p.offset;
    size_t i = rows.find(drawn_offset - shift - m_overscan);
    out.first_drawn = i;
    double y = count > 0 ? rows.top(i) + shift - drawn_offset : 0;
    for (; i < count && y < view + m_overscan; ++i) {
        RowId id = row_id(i);
        float top = p.viewport.min.y + static_cast<float>(y);
        Ui row = p.content.child(Rect::from_min_size({ p.viewport.min.x, top }, { width, row_room }), Layout::top_down(), id.key);
        draw_row(row, i);
        float h = std::max(0.0f, row.min_rect().max.y - top);
        if (!rows.is_current(i, id.version) || h != rows.height(i))
            rows.record(i, id.version, h);
        y += h;
    }
    out.end_drawn = i;
    total = rows.total();
    shift = m_short == ShortContent::AtEnd && total < view ? view - total : 0;
    p.content_height = static_cast<float>(total + shift);
    out.scroll = area.end(ui, p);

    // The anchor for the next frame, from the offset after this frame's
    // wheel, bar drag and scroll requests.
    state.offset = out.scroll.offset;
    state.anchored = count > 0;
    if (count > 0) {
        size_t a = rows.find(state.offset - shift);
        state.anchor_key = rows.key(a);
        state.anchor_index = a;
        state.anchor_delta = rows.top(a) + shift - state.offset;
    }
    out.at_end = out.scroll.offset >= out.scroll.content_height - out.scroll.viewport_height - m_end_tolerance;
    return out;
}

void VirtualList::forget_heights(Context& ctx, Id id)
{
    if (auto* state = ctx.memory().find_mut<ListState>(id))
        state->rows.forget();
}

std::optional<VirtualList::RowPlace> VirtualList::place_of(Context const& ctx, Id id, Id key)
{
    auto const* state = ctx.memory().find<ListState>(id);
    if (!state)
        return std::nullopt;
    auto i = state->rows.index_of(key);
    if (!i)
        return std::nullopt;
    return RowPlace { *i, state->rows.top(*i), state->rows.height(*i), state->rows.is_measured(*i) };
}

}
