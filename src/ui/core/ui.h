#pragma once

// A Ui is a region of the window that views allocate space in: it has a
// maximum rectangle, a layout that moves a cursor through it, item spacing,
// a painter and an id that salts the ids of what is drawn inside. Child
// regions narrow it down; panels cut strips off it.

#include "ui/core/context.h"
#include "ui/core/layout.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace ui {

// Scroll requests travel from the content to its scroll area through the
// context's memory, under the area's id salted with "scroll-request".
struct ScrollRequest {
    Rect rect;
    std::optional<Align> align;
    bool animated { false };
    uint64_t frame { 0 };
};

// A request to close the modal a region is in, kept under the modal's id
// salted with "close-request".
struct CloseRequest {
    uint64_t frame { 0 };
};

class Ui {
public:
    static Ui root(Context& ctx);
    Ui(Context& ctx, Id id, Painter painter, Rect max_rect, Layout layout);

    // A child region with the given maximum rectangle; nothing is allocated
    // in this Ui until the caller does so (usually with the child's
    // min_rect()).
    Ui child(Rect max_rect, Layout layout, Id id_salt = {}) const;

    Context& ctx() const { return *m_ctx; }
    Painter& painter() { return m_painter; }
    Painter const& painter() const { return m_painter; }
    Id id() const { return m_id; }
    Style const& style() const { return m_ctx->style(); }
    Visuals const& visuals() const { return m_ctx->style().visuals; }
    InputState& input() const { return m_ctx->input(); }
    Layout const& layout() const { return m_layout; }

    template<typename... Parts>
    Id make_id(Parts const&... parts) const
    {
        return m_id.with(parts...);
    }
    // An id for a widget without a name of its own: stable as long as the
    // same widgets are drawn in the same order every frame.
    Id next_auto_id() { return m_id.with("auto", m_auto_id++); }

    // Geometry.
    Rect max_rect() const { return m_max_rect; }
    // What has been used so far.
    Rect min_rect() const { return m_min_rect; }
    Rect clip_rect() const { return m_painter.clip_rect(); }
    void set_clip_rect(Rect clip) { m_painter.set_clip_rect(clip); }
    // The room left for the next item, before any wrapping.
    Rect available_rect() const;
    Vec2 available_size() const;
    float available_width() const { return available_size().x; }
    float available_height() const { return available_size().y; }
    // Top-left of where the next item would go.
    Vec2 cursor() const;
    Vec2 item_spacing() const { return m_spacing; }
    void set_item_spacing(Vec2 spacing) { m_spacing = spacing; }
    void set_item_spacing_x(float x) { m_spacing.x = x; }
    void set_item_spacing_y(float y) { m_spacing.y = y; }
    // Width limits of the region (the used width grows to the minimum).
    void set_min_width(float w);
    void set_max_width(float w);
    void set_width(float w)
    {
        set_min_width(w);
        set_max_width(w);
    }
    void set_min_height(float h);
    void set_max_height(float h);
    void set_height(float h)
    {
        set_min_height(h);
        set_max_height(h);
    }
    void expand_to_include_rect(Rect r);

    bool is_enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = m_enabled && enabled; }
    bool is_visible() const { return m_painter.is_visible(); }
    void set_invisible() { m_painter.set_invisible(); }
    void multiply_opacity(float f) { m_painter.multiply_opacity(f); }
    bool is_rect_visible(Rect r) const { return m_painter.is_rect_visible(r); }

    // Allocate and sense.
    Response allocate_response(Vec2 desired, Sense sense);
    // Exactly `size`, placed by the layout; the frame given to the item may
    // be larger (centred and justified layouts).
    std::pair<Rect, Response> allocate_exact_size(Vec2 size, Sense sense);
    // A given rectangle: the cursor moves past it.
    Response allocate_rect(Rect rect, Sense sense);
    Rect allocate_space(Vec2 desired);
    // Senses on a rectangle without allocating it.
    Response interact(Rect rect, Id id, Sense sense);
    // Moves the cursor along the main axis.
    void add_space(float amount);

    // Child regions that allocate what they used in this Ui.
    // A region with another layout in the room that is left.
    template<typename F>
    auto with_layout(Layout layout, F&& draw) -> std::invoke_result_t<F, Ui&>;
    // A left-to-right row, items centred vertically; it starts as high as
    // the minimum interactive height and grows with its items.
    template<typename F>
    auto horizontal(F&& draw) -> std::invoke_result_t<F, Ui&>
    {
        return horizontal_impl(Layout::left_to_right(Align::Center), std::forward<F>(draw));
    }
    template<typename F>
    auto horizontal_top(F&& draw) -> std::invoke_result_t<F, Ui&>
    {
        return horizontal_impl(Layout::left_to_right(Align::Min), std::forward<F>(draw));
    }
    // A row that wraps onto further rows.
    template<typename F>
    auto horizontal_wrapped(F&& draw) -> std::invoke_result_t<F, Ui&>
    {
        return horizontal_impl(Layout::left_to_right(Align::Center).with_main_wrap(true), std::forward<F>(draw));
    }
    template<typename F>
    auto vertical(F&& draw) -> std::invoke_result_t<F, Ui&>
    {
        return with_layout(Layout::top_down(Align::Min), std::forward<F>(draw));
    }
    template<typename F>
    auto vertical_centered(F&& draw) -> std::invoke_result_t<F, Ui&>
    {
        return with_layout(Layout::top_down(Align::Center), std::forward<F>(draw));
    }
    // A region of `size` placed by this layout, with its own layout.
    template<typename F>
    auto allocate_ui_with_layout(Vec2 size, Layout layout, F&& draw) -> std::invoke_result_t<F, Ui&>;
    // A region at a given rectangle; the used part is allocated afterwards.
    template<typename F>
    auto allocate_ui_at_rect(Rect rect, F&& draw) -> std::invoke_result_t<F, Ui&>;
    // A nested scope (for changing spacing or opacity for a few items).
    template<typename F>
    auto scope(F&& draw) -> std::invoke_result_t<F, Ui&>
    {
        return with_layout(m_layout, std::forward<F>(draw));
    }
    Rect last_child_rect() const { return m_last_child_rect; }

    // Panels cut strips off the room that is left; add them before the
    // content they surround.
    Rect cut_top(float height);
    Rect cut_bottom(float height);
    Rect cut_left(float width);
    Rect cut_right(float width);

    // Popups, menus and modals drawn inside this region.
    Id enclosing_popup() const { return m_popup; }
    void set_enclosing_popup(Id id) { m_popup = id; }
    // Closes the popup or menu this region is in.
    void close_menu();
    Id enclosing_modal() const { return m_modal; }
    void set_enclosing_modal(Id id) { m_modal = id; }
    // Asks the modal this region is in to close; its owner reads the
    // request after the content has run.
    void close_enclosing_modal();

    // The scroll area this region is in.
    Id enclosing_scroll_area() const { return m_scroll_area; }
    void set_enclosing_scroll_area(Id id) { m_scroll_area = id; }
    // Scrolls the enclosing scroll area so that `rect` shows, in the next
    // frame: with an alignment at the top, centre or bottom of the view, or
    // by the least movement without one.
    void scroll_to_rect(Rect rect, std::optional<Align> align, bool animated = false);
    void scroll_to_cursor(std::optional<Align> align, bool animated = false);

private:
    template<typename F>
    auto horizontal_impl(Layout layout, F&& draw) -> std::invoke_result_t<F, Ui&>;
    // The frame for the next item of `size`, before alignment.
    Rect next_frame(Vec2 size);
    Rect align_in_frame(Rect frame, Vec2 size) const;
    void advance_after(Rect frame);
    void reset_cursor();
    template<typename F>
    auto run_and_allocate(Ui& child, F&& draw) -> std::invoke_result_t<F, Ui&>;

    Context* m_ctx;
    Id m_id;
    Painter m_painter;
    Rect m_max_rect;
    Rect m_min_rect;
    Layout m_layout;
    // Next item position: x and y of the cursor, and the bottom of the
    // current row for horizontal layouts.
    Vec2 m_cursor;
    float m_row_end { 0 };
    Vec2 m_spacing;
    bool m_enabled { true };
    uint64_t m_auto_id { 0 };
    uint64_t m_child_counter { 0 };
    Id m_popup;
    Id m_modal;
    Id m_scroll_area;
    Rect m_last_child_rect;
};

template<typename F>
auto Ui::run_and_allocate(Ui& c, F&& draw) -> std::invoke_result_t<F, Ui&>
{
    // The guard allocates what the child used once the drawing returned,
    // whether it returns a value or not.
    struct Allocate {
        Ui& parent;
        Ui& child;
        ~Allocate()
        {
            parent.m_last_child_rect = child.min_rect();
            parent.allocate_rect(child.min_rect(), Sense::hover());
        }
    } guard { *this, c };
    return draw(c);
}

template<typename F>
auto Ui::with_layout(Layout layout, F&& draw) -> std::invoke_result_t<F, Ui&>
{
    Ui c = child(available_rect(), layout);
    return run_and_allocate(c, std::forward<F>(draw));
}

template<typename F>
auto Ui::horizontal_impl(Layout layout, F&& draw) -> std::invoke_result_t<F, Ui&>
{
    // The row starts at the minimum interactive height and grows with taller
    // items; items are centred in the height the row has when they come.
    float row = style().spacing.interact_height;
    Rect room = available_rect();
    Rect max = Rect::from_min_size(room.min, { std::max(room.width(), 0.0f), row });
    if (m_layout.main_dir == Direction::BottomUp)
        max = Rect::from_min_max({ room.min.x, room.max.y - row }, { room.min.x + std::max(room.width(), 0.0f), room.max.y });
    Ui c = child(max, layout);
    return run_and_allocate(c, std::forward<F>(draw));
}

template<typename F>
auto Ui::allocate_ui_with_layout(Vec2 size, Layout layout, F&& draw) -> std::invoke_result_t<F, Ui&>
{
    Rect frame = align_in_frame(next_frame(size), size);
    Ui c = child(frame, layout);
    return run_and_allocate(c, std::forward<F>(draw));
}

template<typename F>
auto Ui::allocate_ui_at_rect(Rect rect, F&& draw) -> std::invoke_result_t<F, Ui&>
{
    Ui c = child(rect, m_layout);
    return run_and_allocate(c, std::forward<F>(draw));
}

}
