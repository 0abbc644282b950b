// Keyboard focus: Tab order, the focus held by modals, and the ring that
// shows which widget has the focus after keyboard navigation.

#include "ui/core/context.h"

#include "ui/core/paint/painter.h"

#include <algorithm>
#include <cmath>

namespace ui {

void Context::drop_focus_below_modal()
{
    if (m_focus.is_null() || m_modal_stack.empty())
        return;
    auto it = std::find_if(m_previous_focusables.begin(), m_previous_focusables.end(),
        [&](Focusable const& f) { return f.id == m_focus; });
    if (it != m_previous_focusables.end() && !layer_accepts_input(it->layer))
        m_focus = {};
}

void Context::handle_focus_keys()
{
    bool back = false;
    bool tab = m_input.consume_key_if(Key::Tab, [&](Modifiers m) {
        back = back || m.shift;
        return !m.ctrl && !m.alt;
    });
    if (tab)
        move_focus(back ? FocusMove::Previous : FocusMove::Next);
}

void Context::move_focus(FocusMove move)
{
    bool const back = move == FocusMove::Previous;
    // Tab goes round the widgets that take input: under an open modal only
    // those of the topmost modal (and what it opened).
    std::vector<Id> order;
    for (auto const& f : m_previous_focusables) {
        if (layer_accepts_input(f.layer))
            order.push_back(f.id);
    }
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), m_focus);
    size_t n = order.size();
    size_t index;
    if (it == order.end())
        index = back ? n - 1 : 0;
    else {
        size_t current = static_cast<size_t>(it - order.begin());
        index = back ? (current + n - 1) % n : (current + 1) % n;
    }
    m_focus = order[index];
    m_focus_visible = true;
}

void Context::paint_focus_ring()
{
    if (!focus_visible() || !m_focus_ring || m_focus_ring->id != m_focus || m_focus_ring->rect.width() <= 0
        || m_focus_ring->rect.height() <= 0)
        return;
    Rect ring = m_focus_ring->rect.expand(2);
    // Round widgets (icon buttons, avatars) get a round ring; wide ones a
    // pill no rounder than the kit's buttons.
    bool const round = std::abs(ring.width() - ring.height()) < 1;
    float radius = round ? ring.height() / 2 : std::min(ring.height() / 2, 14.0f);
    Painter(*this, m_focus_ring->layer, screen_rect()).rect_stroke(ring, radius, style().visuals.focus_ring, StrokeKind::Outside);
}

void Context::request_focus(Id id)
{
    m_focus = id;
}

void Context::surrender_focus(Id id)
{
    if (m_focus == id)
        m_focus = {};
}

void Context::report_focus(Id id, bool has)
{
    if (m_measuring > 0)
        return;
    if (has)
        m_focus_reported = id;
    else if (m_focus_reported == id)
        m_focus_reported = {};
}

void Context::register_focusable(Id id, LayerId layer)
{
    if (m_measuring > 0)
        return;
    m_focusables.push_back({ id, layer });
}

}
