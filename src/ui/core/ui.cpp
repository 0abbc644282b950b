/*
 * Places widgets in a region by moving a cursor through it in the layout's direction. An
 * allocation asks next_frame for a slot, fits the item into it with align_in_frame, moves on with
 * advance_after and, where input matters, passes the rectangle to the context for sensing. Two
 * rectangles are kept along the way: the room on offer and the part used so far, and the room
 * grows when items overflow it. The cut methods split strips off the room instead, and the closing
 * and scrolling methods pass requests through the context under inherited ids.
 */
#include "ui/core/ui.h"

#include <algorithm>
#include <cmath>

namespace ui {

Ui Ui::root(Context& ctx)
{
    Rect screen = ctx.screen_rect();
    return Ui(ctx, Id::make("root"), ctx.layer_painter(LayerId::main()), screen, Layout::top_down());
}

Ui::Ui(Context& ctx, Id id, Painter painter, Rect max_rect, Layout layout)
    : m_ctx(&ctx)
    , m_id(id)
    , m_painter(std::move(painter))
    , m_max_rect(max_rect)
    , m_layout(layout)
    , m_spacing(ctx.style().spacing.item_spacing)
{
    reset_cursor();
    m_min_rect = Rect::from_min_max(m_cursor, m_cursor);
    // Bottom-up and right-to-left regions start at their far edge; their
    // used rectangle starts there too.
    if (m_layout.main_dir == Direction::RightToLeft)
        m_min_rect = Rect::from_min_max({ m_max_rect.max.x, m_max_rect.min.y }, { m_max_rect.max.x, m_max_rect.min.y });
    else if (m_layout.main_dir == Direction::BottomUp)
        m_min_rect = Rect::from_min_max({ m_max_rect.min.x, m_max_rect.max.y }, { m_max_rect.min.x, m_max_rect.max.y });
}

void Ui::reset_cursor()
{
    switch (m_layout.main_dir) {
    case Direction::TopDown:
    case Direction::LeftToRight:
        m_cursor = m_max_rect.min;
        break;
    case Direction::RightToLeft:
        m_cursor = { m_max_rect.max.x, m_max_rect.min.y };
        break;
    case Direction::BottomUp:
        m_cursor = { m_max_rect.min.x, m_max_rect.max.y };
        break;
    }
    // Holds the lowest edge reached in the current row, from which a wrapping layout starts the
    // next one.
    m_row_end = m_cursor.y;
}

// Does not take space from the parent; the caller has to allocate what the child used. Children
// without a salt are told apart by a counter, so their ids depend on the order of creation, while
// a salt gives the same id in any order.
Ui Ui::child(Rect max_rect, Layout layout, Id id_salt) const
{
    // The counter is the only thing changed, which lets child stay const.
    auto* self = const_cast<Ui*>(this);
    Id id = id_salt.is_null() ? m_id.with("child", self->m_child_counter++) : m_id.with(id_salt);
    Ui c(*m_ctx, id, m_painter, max_rect, layout);
    c.m_spacing = m_spacing;
    c.m_enabled = m_enabled;
    c.m_popup = m_popup;
    c.m_modal = m_modal;
    c.m_scroll_area = m_scroll_area;
    return c;
}

// The part of the room the cursor has not passed. Its extent can be negative once the cursor is
// beyond the edge; available_size turns that into 0.
Rect Ui::available_rect() const
{
    switch (m_layout.main_dir) {
    case Direction::TopDown:
        return Rect::from_min_max({ m_max_rect.min.x, m_cursor.y }, m_max_rect.max);
    case Direction::BottomUp:
        return Rect::from_min_max(m_max_rect.min, { m_max_rect.max.x, m_cursor.y });
    case Direction::LeftToRight:
        return Rect::from_min_max(m_cursor, m_max_rect.max);
    case Direction::RightToLeft:
        return Rect::from_min_max({ m_max_rect.min.x, m_cursor.y }, { m_cursor.x, m_max_rect.max.y });
    }
    return m_max_rect;
}

Vec2 Ui::available_size() const
{
    Rect r = available_rect();
    return { std::max(0.0f, r.width()), std::max(0.0f, r.height()) };
}

Vec2 Ui::cursor() const
{
    return m_cursor;
}

// Grows the used part away from the edge where the layout starts, which is the right one for
// right-to-left.
void Ui::set_min_width(float w)
{
    if (m_layout.main_dir == Direction::RightToLeft)
        m_min_rect.min.x = std::min(m_min_rect.min.x, m_max_rect.max.x - w);
    else
        m_min_rect.max.x = std::max(m_min_rect.max.x, m_min_rect.min.x + w);
    // Keeps the used part inside the room when the minimum is larger than the room was.
    m_max_rect = m_max_rect.unite(m_min_rect);
}

// The starting edge stays fixed and the opposite one moves, so the cursor remains valid.
void Ui::set_max_width(float w)
{
    if (m_layout.main_dir == Direction::RightToLeft)
        m_max_rect.min.x = m_max_rect.max.x - w;
    else
        m_max_rect.max.x = m_max_rect.min.x + w;
}

void Ui::set_min_height(float h)
{
    if (m_layout.main_dir == Direction::BottomUp)
        m_min_rect.min.y = std::min(m_min_rect.min.y, m_max_rect.max.y - h);
    else
        m_min_rect.max.y = std::max(m_min_rect.max.y, m_min_rect.min.y + h);
    m_max_rect = m_max_rect.unite(m_min_rect);
}

void Ui::set_max_height(float h)
{
    if (m_layout.main_dir == Direction::BottomUp)
        m_max_rect.min.y = m_max_rect.max.y - h;
    else
        m_max_rect.max.y = m_max_rect.min.y + h;
}

// An item that sticks out of the room enlarges the room as well, so later items see the wider
// region.
void Ui::expand_to_include_rect(Rect r)
{
    m_min_rect = m_min_rect.unite(r);
    m_max_rect = m_max_rect.unite(r);
}

// Returns the slot for an item, at least as large as the item. The cursor moves only when a
// wrapping row breaks; advance_after does the rest.
Rect Ui::next_frame(Vec2 size)
{
    Rect room = available_rect();
    bool horizontal = m_layout.is_horizontal();
    // A wrapping row that is not empty starts a new row for an item that
    // does not fit.
    if (horizontal && m_layout.main_wrap) {
        bool ltr = m_layout.main_dir == Direction::LeftToRight;
        // An item wider than the whole region stays in an empty row, since a new row would not
        // give it more room.
        bool row_started = ltr ? m_cursor.x > m_max_rect.min.x : m_cursor.x < m_max_rect.max.x;
        // The small tolerance keeps rounding from wrapping an item that fits exactly.
        bool fits = size.x <= room.width() + 0.001f;
        if (row_started && !fits) {
            // A row at y 10 with items 20 and 30 tall ends at 40; with a spacing of 4 the next one
            // starts at 44.
            m_cursor.y = m_row_end + m_spacing.y;
            m_cursor.x = ltr ? m_max_rect.min.x : m_max_rect.max.x;
            m_row_end = m_cursor.y;
            room = available_rect();
        }
    }
    Vec2 frame = size;
    // Items aligned to the centre or the far side of the cross axis get a
    // frame across it, so that the alignment has room to act.
    if (horizontal) {
        if (m_layout.cross_align != Align::Min || m_layout.cross_justify)
            frame.y = std::max(frame.y, room.height());
        // Makes the slot longer but not the item, which gives main_align room to act.
        if (m_layout.main_justify)
            frame.x = std::max(frame.x, room.width());
    } else {
        if (m_layout.cross_align != Align::Min || m_layout.cross_justify)
            frame.x = std::max(frame.x, room.width());
        if (m_layout.main_justify)
            frame.y = std::max(frame.y, room.height());
    }
    switch (m_layout.main_dir) {
    case Direction::TopDown:
        return Rect::from_min_size({ room.min.x, m_cursor.y }, frame);
    case Direction::BottomUp:
        // The cursor marks the bottom edge here, so the slot extends upwards from it.
        return Rect::from_min_max({ room.min.x, m_cursor.y - frame.y }, { room.min.x + frame.x, m_cursor.y });
    case Direction::LeftToRight:
        return Rect::from_min_size({ m_cursor.x, m_cursor.y }, frame);
    case Direction::RightToLeft:
        return Rect::from_min_max({ m_cursor.x - frame.x, m_cursor.y }, { m_cursor.x, m_cursor.y + frame.y });
    }
    return {};
}

// Works out each axis on its own. Centring an extent of 40 between 0 and 100 gives 30 to 70.
Rect Ui::align_in_frame(Rect frame, Vec2 size) const
{
    auto place = [](float min, float max, float extent, Align align, bool justify) -> std::pair<float, float> {
        if (justify)
            return { min, max };
        switch (align) {
        case Align::Min:
            return { min, min + extent };
        case Align::Center: {
            float start = (min + max - extent) / 2;
            return { start, start + extent };
        }
        case Align::Max:
            return { max - extent, max };
        }
        return { min, min + extent };
    };
    bool horizontal = m_layout.is_horizontal();
    Align x_align = horizontal ? m_layout.main_align : m_layout.cross_align;
    // Justifying stretches an item across the layout direction but not along it.
    bool x_justify = horizontal ? false : m_layout.cross_justify;
    Align y_align = horizontal ? m_layout.cross_align : m_layout.main_align;
    bool y_justify = horizontal ? m_layout.cross_justify : false;
    // Without main_justify the slot is no longer than the item, so main_align is replaced by the
    // side where the layout starts.
    if (horizontal && !m_layout.main_justify)
        x_align = m_layout.main_dir == Direction::RightToLeft ? Align::Max : Align::Min;
    if (!horizontal && !m_layout.main_justify)
        y_align = m_layout.main_dir == Direction::BottomUp ? Align::Max : Align::Min;
    auto [x0, x1] = place(frame.min.x, frame.max.x, size.x, x_align, x_justify);
    auto [y0, y1] = place(frame.min.y, frame.max.y, size.y, y_align, y_justify);
    return Rect::from_min_max({ x0, y0 }, { x1, y1 });
}

// Takes the whole slot rather than the item's own rectangle. The spacing moves the cursor but is
// not counted as used, so a region does not end in a gap.
void Ui::advance_after(Rect frame)
{
    switch (m_layout.main_dir) {
    case Direction::TopDown:
        m_cursor.y = frame.max.y + m_spacing.y;
        break;
    case Direction::BottomUp:
        m_cursor.y = frame.min.y - m_spacing.y;
        break;
    case Direction::LeftToRight:
        m_cursor.x = frame.max.x + m_spacing.x;
        m_row_end = std::max(m_row_end, frame.max.y);
        break;
    case Direction::RightToLeft:
        m_cursor.x = frame.min.x - m_spacing.x;
        m_row_end = std::max(m_row_end, frame.max.y);
        break;
    }
    expand_to_include_rect(frame);
}

// The returned rectangle is the aligned item, which can be smaller than the slot the cursor
// passes. Negative sizes count as 0.
std::pair<Rect, Response> Ui::allocate_exact_size(Vec2 size, Sense sense)
{
    size = size.max({ 0, 0 });
    Rect frame = next_frame(size);
    Rect rect = align_in_frame(frame, size);
    advance_after(frame);
    Response r = m_ctx->interact(m_painter.layer(), clip_rect(), rect, next_auto_id(), sense, m_enabled);
    return { rect, r };
}

Response Ui::allocate_response(Vec2 desired, Sense sense)
{
    return allocate_exact_size(desired, sense).second;
}

// The caller chose the place, so nothing is aligned or wrapped. In a top-down layout with a
// spacing of 4, a rectangle ending at y 50 puts the cursor at 54.
Response Ui::allocate_rect(Rect rect, Sense sense)
{
    advance_after(rect);
    return m_ctx->interact(m_painter.layer(), clip_rect(), rect, next_auto_id(), sense, m_enabled);
}

// Senses nothing and draws no automatic id, for widgets that call interact with an id of their
// own, as the text field does.
Rect Ui::allocate_space(Vec2 desired)
{
    desired = desired.max({ 0, 0 });
    Rect frame = next_frame(desired);
    Rect rect = align_in_frame(frame, desired);
    advance_after(frame);
    return rect;
}

Response Ui::interact(Rect rect, Id id, Sense sense)
{
    return m_ctx->interact(m_painter.layer(), clip_rect(), rect, id, sense, m_enabled);
}

// Adds exactly the amount, without item spacing, and counts it as used, even at the end of a
// region. A negative amount moves the cursor back but does not shrink the used part.
void Ui::add_space(float amount)
{
    switch (m_layout.main_dir) {
    case Direction::TopDown:
        m_cursor.y += amount;
        m_min_rect.max.y = std::max(m_min_rect.max.y, m_cursor.y);
        break;
    case Direction::BottomUp:
        m_cursor.y -= amount;
        m_min_rect.min.y = std::min(m_min_rect.min.y, m_cursor.y);
        break;
    case Direction::LeftToRight:
        m_cursor.x += amount;
        m_min_rect.max.x = std::max(m_min_rect.max.x, m_cursor.x);
        break;
    case Direction::RightToLeft:
        m_cursor.x -= amount;
        m_min_rect.min.x = std::min(m_min_rect.min.x, m_cursor.x);
        break;
    }
    m_max_rect = m_max_rect.unite(m_min_rect);
}

// Meant to come before items are placed, because the cursor returns to the start of what is left.
// From a room of 0 to 100, cutting 30 gives the strip 0 to 30 and leaves 30 to 100; a height
// beyond the room takes all of it.
Rect Ui::cut_top(float height)
{
    Rect room = m_max_rect;
    Rect strip = Rect::from_min_max(room.min, { room.max.x, std::min(room.max.y, room.min.y + height) });
    m_max_rect.min.y = strip.max.y;
    m_min_rect = m_min_rect.unite(strip);
    reset_cursor();
    return strip;
}

Rect Ui::cut_bottom(float height)
{
    Rect room = m_max_rect;
    Rect strip = Rect::from_min_max({ room.min.x, std::max(room.min.y, room.max.y - height) }, room.max);
    m_max_rect.max.y = strip.min.y;
    // The strip counts as used, so the used part now reaches the bottom edge even if little is
    // placed above it.
    m_min_rect = m_min_rect.unite(strip);
    reset_cursor();
    return strip;
}

// Cuts only what earlier cuts left: after cut_top, the left strip starts below the top one, and in
// the reverse order it takes the full height.
Rect Ui::cut_left(float width)
{
    Rect room = m_max_rect;
    Rect strip = Rect::from_min_max(room.min, { std::min(room.max.x, room.min.x + width), room.max.y });
    m_max_rect.min.x = strip.max.x;
    m_min_rect = m_min_rect.unite(strip);
    reset_cursor();
    return strip;
}

Rect Ui::cut_right(float width)
{
    Rect room = m_max_rect;
    Rect strip = Rect::from_min_max({ std::max(room.min.x, room.max.x - width), room.min.y }, room.max);
    m_max_rect.max.x = strip.min.x;
    m_min_rect = m_min_rect.unite(strip);
    // A right-to-left layout starts at the right edge, which has just moved.
    reset_cursor();
    return strip;
}

void Ui::close_menu()
{
    // Children inherit the popup's id, so this works at any depth and does nothing outside a
    // popup.
    if (!m_popup.is_null())
        m_ctx->close_popup(m_popup);
}

void Ui::close_enclosing_modal()
{
    // Leaves a request instead of closing at once. The frame number lets its reader tell a fresh
    // request from an old one.
    if (!m_modal.is_null())
        m_ctx->memory().insert_temp(m_modal.with("close-request"), CloseRequest { m_ctx->frame_number() });
}

void Ui::scroll_to_rect(Rect rect, std::optional<Align> align, bool animated)
{
    // Without an enclosing scroll area there is nothing to scroll, and no request is left.
    if (m_scroll_area.is_null())
        return;
    m_ctx->memory().insert_temp(m_scroll_area.with("scroll-request"), ScrollRequest { rect, align, animated, m_ctx->frame_number() });
}

void Ui::scroll_to_cursor(std::optional<Align> align, bool animated)
{
    Vec2 c = cursor();
    // An empty rectangle at the cursor stands for the place where the next item would go.
    scroll_to_rect(Rect::from_min_max(c, c), align, animated);
}

}
