#pragma once

// The input of one frame as the window shell collects it (RawInput), and the
// state derived from it that widgets read (InputState). ImGui 1.86 has no
// event queue, so the core keeps its own list of this frame's events;
// widgets may consume key and paste events so that widgets drawn later in
// the same frame do not see them.

#include "ui/core/geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

enum class PointerButton : uint8_t {
    Primary,
    Secondary,
    Middle,
    Extra1,
    Extra2,
};
inline constexpr int pointer_button_count = 5;

enum class Key : uint16_t {
    Unknown,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Space,
    // The keyboard's or mouse's Back key (browser back).
    Back,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct Modifiers {
    bool alt { false };
    bool ctrl { false };
    bool shift { false };
    // The command modifier: Ctrl on this platform.
    bool command { false };

    static constexpr Modifiers none() { return {}; }
    static constexpr Modifiers ctrl_only() { return { false, true, false, true }; }
    static constexpr Modifiers shift_only() { return { false, false, true, false }; }
    constexpr bool any() const { return alt || ctrl || shift || command; }
    constexpr bool operator==(Modifiers const&) const = default;
};

namespace event {

struct PointerMoved {
    Vec2 pos;
};
struct PointerButtonEvent {
    Vec2 pos;
    PointerButton button { PointerButton::Primary };
    bool pressed { false };
    Modifiers modifiers;
};
// The pointer left the window.
struct PointerGone { };
struct Scroll {
    Vec2 delta; // Points; positive y scrolls the content down (wheel up).
    Modifiers modifiers;
};
struct KeyEvent {
    Key key { Key::Unknown };
    bool pressed { true };
    bool repeat { false };
    Modifiers modifiers;
};
// Committed text input (typing, IME commit).
struct Text {
    std::string text;
};
// Text from the clipboard for the focused field.
struct Paste {
    std::string text;
};
struct Copy { };
struct Cut { };
// IME composition in progress: the preedit text, not yet committed.
struct CompositionUpdate {
    std::string text;
};
struct CompositionEnd { };
struct WindowFocused {
    bool focused { false };
};

}

using Event = std::variant<event::PointerMoved, event::PointerButtonEvent, event::PointerGone, event::Scroll, event::KeyEvent,
    event::Text, event::Paste, event::Copy, event::Cut, event::CompositionUpdate, event::CompositionEnd, event::WindowFocused>;

struct DroppedFile {
    std::string path;
};

enum class SystemTheme : uint8_t {
    Dark,
    Light,
};

// What the shell (or a test) hands to a frame.
struct RawInput {
    Rect screen_rect { { 0, 0 }, { 1180, 780 } };
    float pixels_per_point { 1 };
    // Seconds since some fixed start; monotonic.
    double time { 0 };
    std::vector<Event> events;
    // Modifiers held at the frame's start (events carry their own).
    Modifiers modifiers;
    std::vector<DroppedFile> dropped_files;
    std::vector<DroppedFile> hovered_files;
    bool focused { true };
    // Unknown when the shell cannot tell.
    std::optional<bool> minimized;
    bool visible { true };
    bool close_requested { false };
    std::optional<SystemTheme> system_theme;
};

// Longest press-to-release that still counts as a click, and how far the
// pointer may travel in between.
inline constexpr double max_click_duration = 0.8;
inline constexpr float max_click_distance = 6.0f;

// The state of this frame's input, derived from the RawInput and the
// previous frame's state.
class InputState {
public:
    void begin_frame(RawInput&& raw, InputState const& previous);

    RawInput const& raw() const { return m_raw; }
    double time() const { return m_raw.time; }
    // Seconds since the previous frame, at most 0.1 so that animations do
    // not jump after a long idle period.
    float stable_dt() const { return m_dt; }
    Rect screen_rect() const { return m_raw.screen_rect; }
    float pixels_per_point() const { return m_raw.pixels_per_point; }
    Modifiers modifiers() const { return m_modifiers; }

    std::optional<Vec2> pointer_pos() const { return m_pointer; }
    // Where the pointer would be if it were still known: the last position.
    std::optional<Vec2> interact_pos() const { return m_pointer ? m_pointer : m_last_pointer; }
    bool button_down(PointerButton b) const { return m_down[index(b)]; }
    bool any_down() const;
    bool button_pressed(PointerButton b) const { return m_pressed[index(b)]; }
    bool button_released(PointerButton b) const { return m_released[index(b)]; }
    // A release in this frame that ends a click (short and still).
    bool button_clicked(PointerButton b) const { return m_clicked[index(b)]; }
    bool button_double_clicked(PointerButton b) const { return m_double_clicked[index(b)]; }
    bool any_pressed() const;
    bool any_released() const;
    bool primary_pressed() const { return button_pressed(PointerButton::Primary); }
    bool primary_clicked() const { return button_clicked(PointerButton::Primary); }
    // Where the current (or last) primary press started.
    std::optional<Vec2> press_origin() const { return m_press_origin; }
    double press_start_time() const { return m_press_time; }
    // The pointer moved far enough, or stayed down long enough, since the
    // press that it can no longer be a click.
    bool is_decidedly_dragging() const;
    bool could_be_click() const { return m_could_be_click; }
    // The input time of the latest primary click, or -infinity.
    double last_click_time() const { return m_last_click_time; }
    Vec2 pointer_delta() const { return m_pointer_delta; }
    // Scroll of this frame, points; consumed by the scroll area under the pointer.
    Vec2 scroll_delta() const { return m_scroll_delta; }
    Vec2 raw_scroll_delta() const { return m_raw_scroll_delta; }
    void consume_scroll() { m_scroll_delta = {}; }

    // This frame's events, in order. Consuming helpers remove from here.
    std::vector<Event>& events() { return m_raw.events; }
    std::vector<Event> const& events() const { return m_raw.events; }
    bool key_pressed(Key key) const;
    bool key_down(Key key) const;
    // Removes every press of `key` whose modifiers match `modifiers` exactly
    // (command counts as ctrl); true when there was one.
    bool consume_key(Modifiers modifiers, Key key);
    // Removes every press of `key` for which `match` is true.
    template<typename Match>
    bool consume_key_if(Key key, Match const& match)
    {
        bool found = false;
        std::erase_if(m_raw.events, [&](Event const& e) {
            auto const* k = std::get_if<event::KeyEvent>(&e);
            if (k && k->pressed && k->key == key && match(k->modifiers)) {
                found = true;
                return true;
            }
            return false;
        });
        return found;
    }

    bool focused() const { return m_raw.focused; }
    std::optional<bool> minimized() const { return m_raw.minimized; }
    bool close_requested() const { return m_raw.close_requested; }

private:
    static constexpr size_t index(PointerButton b) { return static_cast<size_t>(b); }

    RawInput m_raw;
    float m_dt { 1.0f / 60 };
    Modifiers m_modifiers;
    std::optional<Vec2> m_pointer;
    std::optional<Vec2> m_last_pointer;
    Vec2 m_pointer_delta;
    std::array<bool, pointer_button_count> m_down {};
    std::array<bool, pointer_button_count> m_pressed {};
    std::array<bool, pointer_button_count> m_released {};
    std::array<bool, pointer_button_count> m_clicked {};
    std::array<bool, pointer_button_count> m_double_clicked {};
    std::optional<Vec2> m_press_origin;
    double m_press_time { 0 };
    bool m_could_be_click { false };
    double m_last_click_time { -1e300 };
    double m_previous_click_time { -1e300 };
    Vec2 m_scroll_delta;
    Vec2 m_raw_scroll_delta;
    std::array<bool, 128> m_keys_down {};
};

}
