#pragma once

// Runs the UI core without a window: ImGui with a font atlas built on the
// CPU, frames driven by scripted input, and widgets found by what they show
// (a painted label), by a test id or by their Id so that a test can click
// them. Every input call queues events for the next frame.
//
// A test usually sets the scene once with show() and then acts on it:
//     h.show([&](Ui& ui) { composer(app, ui); });
//     ASSERT_TRUE(h.click_id("composer-field"));
//     h.type("hello");
//     ASSERT_TRUE(h.click("Send"));

#include "ui/core/context.h"
#include "ui/core/ui.h"
#include "ui/testing/recorder.h"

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

    // The scene the calls without a draw argument draw.
    void show(Draw draw) { m_scene = std::move(draw); }
    FrameOutput const& frame() { return frame(m_scene); }
    void frames(int count) { frames(count, m_scene); }
    int settle(int limit = 10) { return settle(m_scene, limit); }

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

    // Finding what the last frame showed. A label is a text painted on its
    // own (a button's caption, a row's title, a field's hint) or the name of
    // a widget whose label is not painted (an icon button's tooltip). Where
    // a label shows more than once the topmost, last painted one counts.
    // Only the part of a text inside its clip rectangle counts as shown.
    std::optional<Rect> rect_of(std::string_view label) const;
    std::optional<Rect> rect_of_test_id(std::string_view test_id) const;
    // The interactive widget that a click on the label would reach, and
    // the widget with the test id. A test id is a name given with
    // Response::test_id, or else the name a widget's id was made from alone
    // (Id::make("sign-in-email")).
    std::optional<WidgetRecord> widget_of(std::string_view label) const;
    std::optional<WidgetRecord> widget_of_test_id(std::string_view test_id) const;
    // A click on the label would reach an enabled widget (a button drawn
    // as disabled senses no clicks).
    bool clickable(std::string_view label) const
    {
        auto w = widget_of(label);
        return w && w->enabled;
    }
    bool shows(std::string_view text) const { return count_shown(text) > 0; }
    bool shows_containing(std::string_view part) const;
    int count_shown(std::string_view text) const;
    // Every text the last frame painted, bottom layer first.
    std::vector<PaintedText> texts() const { return frame_texts(m_ctx); }

    // Clicks the label or the widget with the test id (three frames, see
    // click_at); false when it does not show.
    [[nodiscard]] bool click(std::string_view label, PointerButton button = PointerButton::Primary);
    [[nodiscard]] bool click(std::string_view label, Draw const& draw, PointerButton button = PointerButton::Primary);
    [[nodiscard]] bool click_id(std::string_view test_id, PointerButton button = PointerButton::Primary);
    [[nodiscard]] bool click_id(std::string_view test_id, Draw const& draw, PointerButton button = PointerButton::Primary);
    // Rests the pointer on the label: one frame.
    [[nodiscard]] bool hover(std::string_view label);
    // Types text into whatever has the keyboard focus: one frame.
    void type(std::string text);
    // Presses and releases a key: one frame.
    void press_key(Key key, Modifiers modifiers = {});

private:
    // Runs a first frame when none has run yet, so that there is something
    // to find.
    void ensure_drawn(Draw const& draw);
    bool click_rect(std::optional<Rect> rect, Draw const& draw, PointerButton button);

    Context m_ctx;
    Draw m_scene = [](Ui&) { };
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
