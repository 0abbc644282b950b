/*
 * Checks what a widget reports back for pointer and keyboard input, and what follows from it:
 * focus, tooltips, cursors and the focus ring. Each test has a draw callback that places its
 * widgets again every frame and stores their responses outside the frame. Input is queued on the
 * harness between frames and shows up in the responses of the frames that follow, so the order of
 * input and frame calls is part of each test. Widgets are drawn once before they are clicked by
 * id.
 */
#include "ui/core/area.h"
#include "ui/testing/harness.h"

#include "printers.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Shared by the tests that need a single widget; other positions they use, such as (300, 100) or
// (500, 500), are chosen to miss it.
Rect const button_rect = Rect::from_min_size({ 100, 100 }, { 80, 30 });
Id const button = Id::make("button");

// Records every response of a widget over the frames of a test.
struct Recorder {
    std::vector<Response> frames;
    // Needs at least one recorded frame, since back() on an empty vector is undefined.
    Response const& last() const { return frames.back(); }
    // Takes a pointer to a member so that one loop serves all the flags. Counting over the whole
    // test catches an event reported in two frames, which last() alone would not show.
    int count(bool Response::*flag) const
    {
        int n = 0;
        for (auto const& r : frames)
            n += r.*flag ? 1 : 0;
        return n;
    }
};

}

TEST(Response, ClickIsAReleaseOnTheWidgetThatWasPressed)
{
    testkit::Harness h;
    Recorder r;
    auto draw = [&](Ui& ui) { r.frames.push_back(ui.interact(button_rect, button, Sense::click_only())); };
    h.frame(draw);
    ASSERT_TRUE(h.click(button, draw));
    EXPECT_EQ(r.count(&Response::clicked), 1);
    EXPECT_EQ(r.count(&Response::pressed), 1);
    EXPECT_TRUE(r.last().hovered);
    EXPECT_TRUE(r.last().clicked);
}

TEST(Response, PressAndReleaseOnDifferentWidgetsClickNeither)
{
    testkit::Harness h;
    Rect other_rect = Rect::from_min_size({ 300, 100 }, { 80, 30 });
    int clicks = 0;
    auto draw = [&](Ui& ui) {
        // The flag adds 0 or 1, and both widgets feed one counter, so zero at the end means that
        // neither was clicked in any frame.
        clicks += ui.interact(button_rect, button, Sense::click_only()).clicked;
        clicks += ui.interact(other_rect, Id::make("other"), Sense::click_only()).clicked;
    };
    h.move_pointer(button_rect.center());
    h.frame(draw);
    h.press();
    h.frame(draw);
    // The move and the release arrive in the same frame, so the release lands on the other widget
    // although the press was on the button.
    h.move_pointer(other_rect.center());
    h.release();
    h.frame(draw);
    EXPECT_EQ(clicks, 0);
}

TEST(Response, DraggingFarIsNotAClick)
{
    testkit::Harness h;
    Recorder r;
    auto draw = [&](Ui& ui) { r.frames.push_back(ui.interact(Rect::from_min_size({ 0, 0 }, { 400, 400 }), button, Sense::click_and_drag())); };
    h.move_pointer({ 100, 100 });
    h.frame(draw);
    h.press();
    h.frame(draw);
    // The pointer is 3 points from the press here and 30 after the next move, on either side of
    // the distance that decides between a click and a drag.
    h.move_pointer({ 103, 100 });
    h.frame(draw);
    EXPECT_FALSE(r.last().decidedly_dragged) << "3 px is still a click";
    h.move_pointer({ 130, 100 });
    h.frame(draw);
    EXPECT_TRUE(r.last().decidedly_dragged);
    EXPECT_TRUE(r.last().dragged);
    // The delta is measured from the previous frame, not from the press: 130 - 103 = 27.
    EXPECT_EQ(r.last().drag_delta, (Vec2 { 27, 0 }));
    h.release();
    h.frame(draw);
    EXPECT_TRUE(r.last().drag_stopped);
    // The release is still over the widget, so only the distance dragged keeps it from being a
    // click.
    EXPECT_EQ(r.count(&Response::clicked), 0);
}

TEST(Response, TheTopmostOfOverlappingWidgetsTakesTheClick)
{
    testkit::Harness h;
    Rect row = Rect::from_min_size({ 0, 0 }, { 400, 40 });
    Rect inner = Rect::from_min_size({ 350, 5 }, { 30, 30 });
    int row_clicks = 0, inner_clicks = 0;
    bool row_hovered = false;
    auto draw = [&](Ui& ui) {
        // The row is added first and the inner widget after it, which puts the inner one on top
        // where they overlap. Swapping the two calls would change what the test checks.
        auto r = ui.interact(row, Id::make("row"), Sense::click_only());
        row_clicks += r.clicked;
        // Overwritten each frame, so it tells the state in the last frame, while the click
        // counters add up.
        row_hovered = r.hovered;
        inner_clicks += ui.interact(inner, Id::make("inner"), Sense::click_only()).clicked;
    };
    h.frame(draw);
    // The centre is (365, 20), which lies in both rectangles. The later click at (50, 20) lies in
    // the row alone.
    h.click_at(inner.center(), draw);
    EXPECT_EQ(inner_clicks, 1);
    EXPECT_EQ(row_clicks, 0);
    EXPECT_FALSE(row_hovered);
    h.click_at({ 50, 20 }, draw);
    EXPECT_EQ(row_clicks, 1);
    EXPECT_TRUE(row_hovered);
}

TEST(Response, DisabledWidgetsDoNotClick)
{
    testkit::Harness h;
    int clicks = 0;
    auto draw = [&](Ui& root) {
        // The widget goes into a child that covers the whole root, and the child is disabled
        // before the widget is added.
        Ui ui = root.child(root.max_rect(), Layout::top_down());
        ui.set_enabled(false);
        clicks += ui.interact(button_rect, button, Sense::click_only()).clicked;
    };
    h.frame(draw);
    h.click(button, draw);
    EXPECT_EQ(clicks, 0);
}

TEST(Response, KeyboardActivationOfTheFocusedWidget)
{
    testkit::Harness h;
    Id first = Id::make("first"), second = Id::make("second");
    int first_clicks = 0, second_clicks = 0;
    bool second_focused = false;
    auto draw = [&](Ui& ui) {
        first_clicks += ui.interact(Rect::from_min_size({ 0, 0 }, { 50, 20 }), first, Sense::click_only()).clicked;
        auto r = ui.interact(Rect::from_min_size({ 0, 40 }, { 50, 20 }), second, Sense::click_only());
        second_clicks += r.clicked;
        second_focused = r.has_focus;
    };
    h.frame(draw);
    // Each Tab gets its own frame, so the focus goes to the first widget and then on to the
    // second.
    h.key(Key::Tab);
    h.frame(draw);
    h.key(Key::Tab);
    h.frame(draw);
    EXPECT_TRUE(second_focused);
    h.key(Key::Enter);
    h.frame(draw);
    h.key(Key::Space);
    h.frame(draw);
    // Enter and Space each count as one click, and neither reaches the widget that had the focus
    // before.
    EXPECT_EQ(second_clicks, 2);
    EXPECT_EQ(first_clicks, 0);
    // Shift+Tab goes back.
    h.key(Key::Tab, Modifiers::shift_only());
    h.frame(draw);
    EXPECT_EQ(h.ctx().focused_id(), first);
}

TEST(Response, FocusGainedAndLost)
{
    testkit::Harness h;
    Recorder r;
    auto draw = [&](Ui& ui) { r.frames.push_back(ui.interact(button_rect, button, Sense::click_only())); };
    h.frame(draw);
    // Asked for between frames, so the next frame is the one that reports the gain. The frame
    // after it keeps has_focus but no longer gained_focus.
    h.ctx().request_focus(button);
    h.frame(draw);
    EXPECT_TRUE(r.last().gained_focus);
    EXPECT_TRUE(r.last().has_focus);
    h.frame(draw);
    EXPECT_FALSE(r.last().gained_focus);
    // A press elsewhere takes the focus away.
    h.click_at({ 600, 600 }, draw);
    EXPECT_FALSE(r.last().has_focus);
    // Counted over all frames because the loss is reported once, and not necessarily in the last
    // frame of the click.
    EXPECT_EQ(r.count(&Response::lost_focus), 1);
}

TEST(Response, TooltipShowsAfterThePointerRests)
{
    testkit::Harness h;
    auto draw = [&](Ui& ui) { ui.interact(button_rect, button, Sense::click_only()).on_hover_text("Send the message"); };
    // The layer the tooltip is expected on. It is checked for shapes before the delay and looked
    // up by the same id afterwards, so a wrong id could not pass both checks.
    LayerId tooltip { Order::Tooltip, Id::make("tooltip") };
    h.move_pointer(button_rect.center());
    h.frame(draw);
    h.frame(draw);
    EXPECT_TRUE(h.ctx().layer_shapes(tooltip).shapes.empty());
    EXPECT_GT(h.last_output().repaint_after, 0.3) << "a delayed repaint brings the tooltip without input";
    // Moves the harness's clock past the delay without any pointer input, as if the requested
    // repaint had come due.
    h.advance_time(0.6);
    h.frame(draw);
    auto order = h.ctx().layer_order();
    EXPECT_NE(std::find(order.begin(), order.end(), tooltip), order.end());
}

TEST(Response, CursorWhileHovered)
{
    testkit::Harness h;
    auto draw = [&](Ui& ui) { ui.interact(button_rect, button, Sense::click_only()).on_hover_cursor(Cursor::PointingHand); };
    h.move_pointer(button_rect.center());
    h.frames(2, draw);
    EXPECT_EQ(h.last_output().platform.cursor, Cursor::PointingHand);
    // One frame away from the button is enough to bring back the default, so a cursor must be
    // asked for again in every frame.
    h.move_pointer({ 5, 5 });
    h.frame(draw);
    EXPECT_EQ(h.last_output().platform.cursor, Cursor::Default);
}

TEST(Response, AnAreaAboveTakesThePointerFromWhatIsBeneath)
{
    testkit::Harness h;
    int below = 0;
    bool passthrough = false;
    auto draw = [&](Ui& ui) {
        below += ui.interact(button_rect, button, Sense::click_only()).clicked;
        // The area starts at the button's corner and is 200 by 100, so it covers the 80 by 30
        // button entirely. Its content senses only hovering, yet it still keeps clicks from what
        // lies below.
        Area(Id::make("picker")).fixed_pos(button_rect.min).interactable(!passthrough).show(ui.ctx(), [](Ui& area) {
            area.allocate_exact_size({ 200, 100 }, Sense::hover());
        });
    };
    h.frames(2, draw);
    h.click(button, draw);
    EXPECT_EQ(below, 0);
    // The callback reads the flag by reference, so the area lets the pointer through from the next
    // frame on. The count is still zero here, which makes the final 1 this click alone.
    passthrough = true;
    h.frames(2, draw);
    h.click(button, draw);
    EXPECT_EQ(below, 1);
}

TEST(Response, UnionCombinesEventsAndRectangles)
{
    testkit::Harness h;
    Response a, b;
    auto draw = [&](Ui& ui) {
        a = ui.interact(Rect::from_min_size({ 0, 0 }, { 36, 20 }), Id::make("switch"), Sense::click_only());
        b = ui.interact(Rect::from_min_size({ 46, 0 }, { 80, 20 }), Id::make("label"), Sense::click_only());
    };
    h.frame(draw);
    h.click(Id::make("label"), draw);
    // Both responses come from the last frame of the click, and only the label was clicked. The
    // rectangles cover x from 0 to 36 and 46 to 126, so the union spans the gap as well.
    Response u = a | b;
    EXPECT_TRUE(u.clicked);
    EXPECT_EQ(u.rect, Rect::from_min_size({ 0, 0 }, { 126, 20 }));
}

TEST(Response, SecondaryClickAndClickedElsewhere)
{
    testkit::Harness h;
    Recorder r;
    auto draw = [&](Ui& ui) { r.frames.push_back(ui.interact(button_rect, button, Sense::click_only())); };
    h.frame(draw);
    h.click(button, draw, PointerButton::Secondary);
    EXPECT_EQ(r.count(&Response::secondary_clicked), 1);
    EXPECT_EQ(r.count(&Response::clicked), 0);
    h.move_pointer({ 500, 500 });
    h.frame(draw);
    h.press();
    h.frame(draw);
    // The press alone is enough; no release has been sent yet.
    EXPECT_TRUE(r.last().clicked_elsewhere());
}

// The focused widget is ringed only while the keyboard moved the focus: a
// press, or focus asked for by the program, shows no ring.
TEST(Response, AFocusRingFollowsKeyboardNavigationOnly)
{
    testkit::Harness h;
    // An unusual colour, so that a rectangle with this stroke can only be the ring. It is set for
    // both themes because the test does not choose one.
    Stroke const ring { 3, Color::rgb(1, 2, 3) };
    h.ctx().style_for(SystemTheme::Dark).visuals.focus_ring = ring;
    h.ctx().style_for(SystemTheme::Light).visuals.focus_ring = ring;
    Rect const first_rect = Rect::from_min_size({ 20, 20 }, { 50, 20 });
    Rect const second_rect = Rect::from_min_size({ 20, 60 }, { 50, 20 });
    Id const first = Id::make("first"), second = Id::make("second");
    auto draw = [&](Ui& ui) {
        ui.interact(first_rect, first, Sense::click_only());
        ui.interact(second_rect, second, Sense::click_only());
    };
    // Collects the ring rectangles from the main layer as the latest frame left it, so a frame
    // must be run between an input and this call. The lookup may return null, which counts as no
    // rings.
    auto rings = [&]() {
        std::vector<Rect> found;
        if (auto const* shapes = h.ctx().find_layer_shapes(LayerId::main()))
            for (auto const& shape : shapes->shapes)
                if (auto const* r = std::get_if<RectShape>(&shape.kind); r && r->stroke == ring)
                    found.push_back(r->rect);
        return found;
    };
    h.frame(draw);
    EXPECT_TRUE(rings().empty());
    h.key(Key::Tab);
    h.frame(draw);
    h.key(Key::Tab);
    h.frame(draw);
    ASSERT_EQ(rings().size(), 1u);
    // Two points wider on every side: (18, 58) to (72, 82).
    EXPECT_EQ(rings()[0], second_rect.expand(2)) << "around the focused widget, outside it";

    h.click(first, draw);
    h.frame(draw);
    EXPECT_TRUE(rings().empty()) << "a press hides it";
    h.ctx().request_focus(second);
    h.frame(draw);
    h.frame(draw);
    EXPECT_TRUE(rings().empty()) << "focus given by the program";
}
