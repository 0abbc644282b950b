#pragma once

// Runs the UI core without a window: ImGui with a font atlas built on the
// CPU, frames driven by scripted input, and widgets found by id so that a
// test can click them. Every input call queues events for the next frame.

#include "ui/core/context.h"
#include "ui/core/ui.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::testkit {

class Harness {
public:
    explicit Harness(Vec2 screen_size = { 1180, 780 }, float pixels_per_point = 1);

    Context& ctx() { return m_ctx; }
    using Draw = std::function<void(Ui&)>;

    // One frame with the queued input; time moves on by one 60 Hz frame.
    FrameOutput const& frame(Draw const& draw);
    void frames(int count, Draw const& draw);
    // Frames until no repaint is asked for (at most `limit`); returns how
    // many ran.
    int settle(Draw const& draw, int limit = 10);
    FrameOutput const& last_output() const { return m_last; }

    void advance_time(double seconds) { m_time += seconds; }
    double time() const { return m_time; }
    void set_screen_size(Vec2 size) { m_screen = Rect::from_min_size({ 0, 0 }, size); }

    // Input for the next frame.
    void move_pointer(Vec2 pos);
    void press(PointerButton button = PointerButton::Primary, Modifiers modifiers = {});
    void release(PointerButton button = PointerButton::Primary, Modifiers modifiers = {});
    void key(Key key, Modifiers modifiers = {});
    void key_up(Key key, Modifiers modifiers = {});
    void type_text(std::string text);
    void paste(std::string text);
    void compose(std::string preedit);
    void end_composition();
    void scroll(Vec2 delta);
    void pointer_gone();
    void drop_files(std::vector<std::string> paths);
    void hover_files(std::vector<std::string> paths);
    void set_focused(bool focused) { m_focused = focused; }
    // The operating system's dark or light setting; none when not reported.
    void set_system_theme(std::optional<SystemTheme> theme) { m_system_theme = theme; }
    void set_minimized(std::optional<bool> minimized) { m_minimized = minimized; }
    void request_close() { m_close = true; }
    void push(Event event) { m_events.push_back(std::move(event)); }

    // Moves the pointer to a point and clicks there: three frames (move,
    // press, release) drawn with `draw`.
    void click_at(Vec2 pos, Draw const& draw, PointerButton button = PointerButton::Primary);
    // Clicks the centre of the widget with this id as last drawn; false when
    // no such widget was drawn.
    bool click(Id id, Draw const& draw, PointerButton button = PointerButton::Primary);
    // Where the widget with this id was last drawn.
    std::optional<Rect> rect_of(Id id) const;
    Vec2 pointer() const { return m_pointer; }

private:
    Context m_ctx;
    Rect m_screen;
    float m_ppp;
    double m_time { 1.0 };
    Vec2 m_pointer { -100, -100 };
    std::vector<Event> m_events;
    std::vector<DroppedFile> m_dropped;
    std::vector<DroppedFile> m_hovered;
    bool m_focused { true };
    std::optional<bool> m_minimized { false };
    std::optional<SystemTheme> m_system_theme;
    bool m_close { false };
    Modifiers m_modifiers;
    FrameOutput m_last;
};

}
