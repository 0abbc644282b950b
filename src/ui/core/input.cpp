/*
 * Folds one frame's event list into the pointer, button, scroll and key state that widgets query.
 * begin_frame must run first: it carries over what outlives a frame, clears what belongs to a
 * single one, then replays the events in order. Held buttons and keys come from that folded state,
 * whereas key presses are looked up in the event list itself, so a consumed press disappears for
 * later callers.
 */
#include "ui/core/input.h"

#include "ui/core/overloaded.h"

#include <algorithm>

namespace ui {

void InputState::begin_frame(RawInput&& raw, InputState const& previous)
{
    double dt = raw.time - previous.m_raw.time;
    // A gap of 0.25 s is reported as 0.1. A clock that stands still or runs backwards gets a
    // nominal 1/60 instead, so the step is always positive.
    m_dt = static_cast<float>(std::clamp(dt, 0.0, 0.1));
    if (dt <= 0)
        m_dt = 1.0f / 60;
    m_raw = std::move(raw);
    m_modifiers = m_raw.modifiers;
    m_pointer = previous.m_pointer;
    // Keeps the last known position while the pointer is away, so interact_pos still has an answer
    // after it leaves the window.
    m_last_pointer = previous.m_pointer ? previous.m_pointer : previous.m_last_pointer;
    m_down = previous.m_down;
    m_keys_down = previous.m_keys_down;
    m_press_origin = previous.m_press_origin;
    m_press_time = previous.m_press_time;
    m_could_be_click = previous.m_could_be_click;
    m_last_click_time = previous.m_last_click_time;
    m_previous_click_time = previous.m_previous_click_time;
    m_pressed = {};
    m_released = {};
    m_clicked = {};
    m_double_clicked = {};
    m_scroll_delta = {};
    m_pointer_delta = {};
    std::optional<Vec2> start = m_pointer;

    for (auto const& e : m_raw.events) {
        std::visit(Overloaded {
                       [&](event::PointerMoved const& m) {
                           m_pointer = m.pos;
                           // Checked on each move, so wandering more than 6 points away rules out
                           // a click even if the pointer returns before the release.
                           if (m_press_origin && m_down[0] && (m.pos - *m_press_origin).length() > max_click_distance)
                               m_could_be_click = false;
                       },
                       [&](event::PointerButtonEvent const& b) {
                           size_t i = index(b.button);
                           m_pointer = b.pos;
                           m_modifiers = b.modifiers;
                           if (b.pressed) {
                               m_down[i] = true;
                               m_pressed[i] = true;
                               if (b.button == PointerButton::Primary) {
                                   m_press_origin = b.pos;
                                   m_press_time = m_raw.time;
                                   m_could_be_click = true;
                               }
                           } else {
                               m_down[i] = false;
                               m_released[i] = true;
                               // Buttons other than the primary count each release as a click,
                               // with no test of distance or duration.
                               bool click = true;
                               if (b.button == PointerButton::Primary) {
                                   // Times are those of the frame, not of the event: a press at
                                   // 10.0 s released at 10.5 s can be a click, at 10.9 s it
                                   // cannot, and both within one frame last zero seconds.
                                   click = m_could_be_click && m_press_origin && (b.pos - *m_press_origin).length() <= max_click_distance
                                       && m_raw.time - m_press_time <= max_click_duration;
                                   if (click) {
                                       // Compared before the last click time is overwritten below.
                                       // Clicks at 5.0 and 5.2 s make the second a double click;
                                       // the initial -1e300 keeps the very first click single.
                                       m_double_clicked[i] = m_raw.time - m_last_click_time < 0.3;
                                       m_previous_click_time = m_last_click_time;
                                       m_last_click_time = m_raw.time;
                                   }
                                   m_could_be_click = false;
                               }
                               // Accumulates, so a later release in the same frame that is no
                               // click does not erase an earlier one.
                               m_clicked[i] = m_clicked[i] || click;
                           }
                       },
                       [&](event::PointerGone const&) { m_pointer.reset(); },
                       [&](event::Scroll const& s) { m_scroll_delta += s.delta; },
                       [&](event::KeyEvent const& k) {
                           auto i = static_cast<size_t>(k.key);
                           if (i < m_keys_down.size())
                               m_keys_down[i] = k.pressed;
                           m_modifiers = k.modifiers;
                       },
                       [&](auto const&) {},
                   },
            e);
    }
    // The net movement over the frame. It stays zero when the pointer has just entered or has
    // left, as one end is then unknown.
    if (m_pointer && start)
        m_pointer_delta = *m_pointer - *start;
    // A press held still sends no events, so its age is checked once per frame; past 0.8 s it
    // counts as a drag.
    if (m_down[0] && m_raw.time - m_press_time > max_click_duration)
        m_could_be_click = false;
    // This copy survives consume_scroll, which clears only m_scroll_delta.
    m_raw_scroll_delta = m_scroll_delta;
}

bool InputState::any_down() const
{
    return std::any_of(m_down.begin(), m_down.end(), [](bool b) { return b; });
}

bool InputState::any_pressed() const
{
    return std::any_of(m_pressed.begin(), m_pressed.end(), [](bool b) { return b; });
}

bool InputState::any_released() const
{
    return std::any_of(m_released.begin(), m_released.end(), [](bool b) { return b; });
}

bool InputState::is_decidedly_dragging() const
{
    return m_down[0] && !m_could_be_click;
}

bool InputState::key_pressed(Key key) const
{
    // Searches the remaining events, so key repeats count as presses and consumed ones do not.
    // key_down reads the folded state, which consuming leaves alone.
    for (auto const& e : m_raw.events) {
        auto const* k = std::get_if<event::KeyEvent>(&e);
        if (k && k->pressed && k->key == key)
            return true;
    }
    return false;
}

bool InputState::key_down(Key key) const
{
    auto i = static_cast<size_t>(key);
    return i < m_keys_down.size() && m_keys_down[i];
}

bool InputState::consume_key(Modifiers modifiers, Key key)
{
    return consume_key_if(key, [&](Modifiers m) {
        // Ctrl and command are merged on both sides, so a request for ctrl_only() matches an event
        // that sets just one of the two. Alt and shift must match exactly.
        return m.alt == modifiers.alt && (m.ctrl || m.command) == (modifiers.ctrl || modifiers.command) && m.shift == modifiers.shift;
    });
}

}
