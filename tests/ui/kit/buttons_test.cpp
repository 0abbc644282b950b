/*
 * Runs the kit's push buttons, toolbar buttons, menu entries and checkbox in a test harness and
 * compares their size, painted shapes, cursor and clicks with worked-out figures. A draw lambda
 * stores the widget's rectangle and, where the picture matters, wraps the call in record(), so a
 * new frame overwrites what the last one captured. The pointer can be aimed only after a first
 * frame, because the widget's place is known from drawing it. Expected colours come mostly from
 * the active palette, and text widths are measured in the same harness context that drew the
 * label.
 */
#include "ui/kit/menu_item.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/theme_paint.h"
#include "ui/kit/toolbar_button.h"
#include "ui/testing/harness.h"
#include "ui/testing/recorder.h"

#include "../headless/printers.h"
#include "palette_fixture.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::kit;
using ui::testkit::record;
using ui::testkit::Recorded;

namespace {


// Draws a widget, then hovers its centre and draws it again; gives what was
// painted at rest and while hovered.
template<typename Draw>
std::pair<Recorded, Recorded> rest_and_hover(testkit::Harness& h, Response& response, Draw draw)
{
    Recorded painted;
    auto frame = [&](Ui& ui) { painted = record(ui, [&] { draw(ui); }); };
    h.frame(frame);
    // A copy is needed here, since the hovered frames write to painted again.
    Recorded rest = painted;
    // The draw callback has to fill response; its rectangle is read only now, after the first
    // frame has run.
    h.move_pointer(response.rect.center());
    h.frames(2, frame);
    return { rest, painted };
}

}

using PushButton = PaletteTest;

// A fitted width is the padding, plus the label measured at weight 600, plus, with an icon, the
// icon's side and a gap of 7. The rows sit on both sides of the height steps: a primary button 40
// high has text of 15 and padding of 44, one 39 high has 13 and 26.
TEST_F(PushButton, FittedWidthsFollowTheHeightSteps)
{
    struct Case {
        float height;
        bool primary;
        bool icon;
        // The padding counts both sides together. In rows without an icon, icon_side is not used.
        float size, padding, icon_side;
    };
    Case cases[] = {
        { 40, true, true, 15, 44, 16 },
        { 39, true, true, 13, 26, 16 },
        { 33, true, true, 13, 26, 14 },
        { 44, true, false, 15, 44, 16 },
        { 40, false, true, 14.5f, 36, 16 },
        { 36, false, false, 13, 24, 16 },
        { 30, false, true, 13, 24, 14 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << (c.primary ? " primary" : " secondary"));
        testkit::Harness h;
        Response r;
        Icon icon = c.icon ? Icon::Plus : no_icon;
        h.frame([&](Ui& ui) {
            r = c.primary ? primary_button(ui, icon, "Create room", c.height, Width::Fitted, 0)
                          : secondary_button(ui, icon, "Create room", c.height, Width::Fitted, 0, Color::white());
        });
        // For the first row this comes to 44 + 16 + 7, so 67 more than the label.
        float expected = c.padding + testkit::text_width(h.ctx(), "Create room", c.size, 600) + (c.icon ? c.icon_side + 7 : 0);
        EXPECT_FLOAT_EQ(r.rect.width(), expected);
        EXPECT_EQ(r.rect.height(), c.height);

        // With Width::Fixed the last argument is the width itself and the label has no say in it;
        // the fitted calls above pass 0 there.
        h.frame([&](Ui& ui) { r = primary_button(ui, icon, "Create room", c.height, Width::Fixed, 210); });
        EXPECT_EQ(r.rect.width(), 210);
    }
}

// Runs the same steps for both states: rest, hover, click. An enabled button adds one rectangle
// under the pointer and reports the click; a disabled one adds none, has a dimmer label and leaves
// clicked false.
TEST_F(PushButton, PrimaryGlowsWhenHoveredAndDisabledIgnoresThePointer)
{
    auto const& p = theme::active_palette();
    for (auto enabled : { Enabled::Yes, Enabled::No }) {
        bool on = enabled == Enabled::Yes;
        SCOPED_TRACE(on ? "enabled" : "disabled");
        testkit::Harness h;
        Response r;
        // rest_and_hover takes the lambda by value, but r is captured by reference, so the
        // rectangle it reads is the one written here.
        auto draw = [&](Ui& ui) { r = primary_button(ui, no_icon, "Sign in", 44, Width::Fixed, 200, enabled); };
        auto [rest, hover] = rest_and_hover(h, r, draw);
        // Rest: the gradient and the label only.
        EXPECT_TRUE(rest.rects.empty());
        // Sizes are asserted rather than expected, because the following lines index into the
        // lists and must not run on empty ones.
        ASSERT_EQ(rest.meshes.size(), 1u);
        ASSERT_EQ(rest.texts.size(), 1u);
        EXPECT_EQ(rest.texts[0].color, on ? Color::white() : Color::hex(0xBFBFBFBF));
        EXPECT_FLOAT_EQ(rest.texts[0].pos.x + rest.texts[0].size.x / 2, r.rect.center().x);

        if (on) {
            ASSERT_EQ(hover.rects.size(), 1u);
            auto const& glow = hover.rects[0];
            // The glow is the button's own rectangle shifted by 6 along y. Its corner radius of 22
            // is half the height of 44.
            EXPECT_EQ(glow.rect, r.rect.translate({ 0, 6 }));
            EXPECT_EQ(glow.blur, 20);
            EXPECT_EQ(glow.fill, p.focus_ring.scaled(0.7f));
            EXPECT_EQ(glow.radii, CornerRadii::same(22));
            EXPECT_EQ(h.last_output().platform.cursor, Cursor::PointingHand);
        } else {
            EXPECT_TRUE(hover.rects.empty());
            EXPECT_NE(h.last_output().platform.cursor, Cursor::PointingHand);
        }
        bool clicked = false;
        // The flag gathers clicks over the frames, so one reported early is not lost when a later
        // frame draws the button again.
        h.click_at(r.rect.center(), [&](Ui& ui) {
            draw(ui);
            clicked = clicked || r.clicked;
        });
        EXPECT_EQ(clicked, on);
    }
}

// These two kinds paint a framed rectangle at rest as well, so hovering is checked as a change of
// its colours and not as an added shape.
TEST_F(PushButton, SecondaryAndDangerFillsPerState)
{
    auto const& p = theme::active_palette();
    {
        testkit::Harness h;
        Response r;
        Color colour = Color::hex(0x34D399FF);
        auto [rest, hover] = rest_and_hover(h, r, [&](Ui& ui) {
            r = secondary_button(ui, no_icon, "Cancel", 36, Width::Fitted, 0, colour);
        });
        ASSERT_EQ(rest.rects.size(), 1u);
        EXPECT_EQ(rest.rects[0].fill, p.control);
        EXPECT_EQ(rest.rects[0].stroke, (Stroke { 1, p.border }));
        EXPECT_EQ(rest.rects[0].radii, CornerRadii::same(8));
        // at() throws on an empty list, which shows up as a failed test, where [] would read out
        // of bounds.
        EXPECT_EQ(rest.texts.at(0).color, colour);
        ASSERT_EQ(hover.rects.size(), 1u);
        EXPECT_EQ(hover.rects[0].fill, p.control_hover);
        EXPECT_EQ(hover.rects[0].stroke, (Stroke { 1, p.border_strong }));
    }
    {
        testkit::Harness h;
        Response r;
        auto [rest, hover] = rest_and_hover(h, r, [&](Ui& ui) { r = danger_button(ui, "Delete", 36, Width::Fitted, 0); });
        // Without an icon, the label at size 14 and 36 of padding make up the whole width.
        EXPECT_FLOAT_EQ(r.rect.width(), testkit::text_width(h.ctx(), "Delete", 14, 600) + 36);
        ASSERT_EQ(rest.rects.size(), 1u);
        EXPECT_EQ(rest.rects[0].fill, p.danger_soft);
        EXPECT_EQ(rest.rects[0].stroke, (Stroke { 1, p.danger.scaled(0.35f) }));
        EXPECT_EQ(rest.texts.at(0).color, p.danger);
        EXPECT_EQ(hover.rects.at(0).fill, p.danger_soft.scaled(1.6f));
    }
}

using ToolbarButtonTest = PaletteTest;

// A pill needs both a badge and a count above zero. The rows cover the edge between 99, printed as
// it is, and 100, cut to "99+", and then each of the two ways to get no pill.
TEST_F(ToolbarButtonTest, TheBadgeShowsTheCountUpTo99AndNothingForZeroOrNoBadge)
{
    auto const& p = theme::active_palette();
    struct Case {
        uint64_t count;
        Badge badge;
        char const* text; // nullptr: no pill
        Color fill;
        Color text_colour;
    };
    Case cases[] = {
        { 7, Badge::Accent, "7", p.accent, Color::white() },
        { 99, Badge::Accent, "99", p.accent, Color::white() },
        { 100, Badge::Warning, "99+", p.warning, Color::hex(0x1D1405FF) },
        { 0, Badge::Accent, nullptr, {}, {} },
        { 12, Badge::None, nullptr, {}, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.count);
        testkit::Harness h;
        Response r;
        Recorded painted;
        h.frame([&](Ui& ui) {
            painted = record(ui, [&] {
                // With neither icon nor label, the rectangles and texts recorded in this frame
                // belong to the badge.
                r = toolbar_button(ui, { .icon = no_icon, .count = c.count, .badge = c.badge, .size = 34 });
            });
        });
        EXPECT_EQ(r.rect.size(), (Vec2 { 34, 34 }));
        if (!c.text) {
            EXPECT_TRUE(painted.rects.empty());
            EXPECT_TRUE(painted.texts.empty());
            continue;
        }
        ASSERT_EQ(painted.rects.size(), 1u);
        auto const* text = painted.find_text(c.text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->color, c.text_colour);
        auto const& pill = painted.rects[0];
        // The text counts as at least 8 wide, 8 is added, and the result is at least 16. A text of
        // 6 gives 8 + 8 = 16, one of 14 gives 22.
        float w = std::max(std::max(testkit::text_width(h.ctx(), c.text, 10.5f, 700), 8.0f) + 8, 16.0f);
        // The centre lies 3 inside the top right corner, so the pill overhangs it: at a width of
        // 16 it reaches 5 past the right edge and 5 above the top.
        EXPECT_EQ(pill.rect, Rect::from_center_size({ r.rect.right() - 3, r.rect.top() + 3 }, { w, 16 }));
        EXPECT_EQ(pill.fill, c.fill);
        // Half the height of 16, so the ends are round and the narrowest pill is a circle.
        EXPECT_EQ(pill.radii, CornerRadii::same(8));
    }
}

TEST_F(ToolbarButtonTest, ActiveOrHoveredGetsAFrameAndTheLabelWidensIt)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    Response r;
    auto [rest, hover] = rest_and_hover(h, r, [&](Ui& ui) {
        r = toolbar_button(ui, { .icon = no_icon, .label = "Tasks", .size = 32 });
    });
    // The button is 44 wider than its label: 30 come before the text, as checked below, which
    // leaves 14 after it.
    EXPECT_FLOAT_EQ(r.rect.width(), testkit::text_width(h.ctx(), "Tasks", 13.5f, 600) + 32 + 12);
    EXPECT_TRUE(rest.rects.empty());
    EXPECT_EQ(rest.texts.at(0).color, p.text_secondary);
    // The label starts 6 after an icon of round(32 / 2) at left + 8.
    EXPECT_FLOAT_EQ(rest.texts[0].pos.x, r.rect.left() + 8 + 16 + 6);
    ASSERT_EQ(hover.rects.size(), 1u);
    EXPECT_EQ(hover.rects[0].fill, p.control);
    EXPECT_EQ(hover.texts.at(0).color, p.text);

    Recorded active;
    Color gold = Color::hex(0xF5B84BFF);
    // The pointer leaves the button, so the frame found next comes from .active and not from
    // hovering.
    h.move_pointer({ 900, 700 });
    h.frames(2, [&](Ui& ui) {
        active = record(ui, [&] { toolbar_button(ui, { .icon = no_icon, .active = true, .label = "Tasks", .colour = gold }); });
    });
    EXPECT_EQ(active.rects.size(), 1u);
    EXPECT_EQ(active.texts.at(0).color, gold);
}

using MenuItem = PaletteTest;

// An entry takes the width of its menu, but at least 180, and a long label can widen it beyond
// that. The second half draws a danger entry and follows it from rest through hover to the click.
TEST_F(MenuItem, IsAtLeast180WideGrowsToTheMenuAndClickingReturnsTrue)
{
    struct Case {
        float available;
        Icon icon;
        bool fitted; // width from the label rather than the room
    };
    // Room of 120 is raised to 180, room of 260 is taken whole, and in room of 60 the long label
    // decides.
    for (auto const& c : { Case { 120, no_icon, false }, Case { 260, Icon::Copy, false }, Case { 60, Icon::Copy, true } }) {
        testkit::Harness h;
        Response r;
        std::string label = c.fitted ? "A rather long menu entry text" : "Copy";
        h.frame([&](Ui& ui) {
            // The child Ui sets the exact room. menu_item tells only whether it was clicked, so
            // the entry's rectangle is read from the space the child has used.
            Ui menu = ui.child(Rect::from_min_size({ 10, 10 }, { c.available, 400 }), Layout::top_down());
            menu_item(menu, c.icon, label);
            r.rect = menu.min_rect();
        });
        // The space before the label, with and without an icon; another 16 follows the label.
        float inset = c.icon == no_icon ? 11 : 37;
        float expected = c.fitted ? inset + testkit::text_width(h.ctx(), label, 14, 500) + 16 : std::max(c.available, 180.0f);
        EXPECT_FLOAT_EQ(r.rect.width(), expected) << label << " in " << c.available;
        EXPECT_EQ(r.rect.height(), 36);
    }

    auto const& p = theme::active_palette();
    testkit::Harness h;
    Response r;
    bool clicked = false;
    Recorded painted;
    auto draw = [&](Ui& ui) {
        // Once clicked is true, || skips menu_item and later frames draw no entry. Checks on the
        // picture therefore have to come before the click.
        painted = record(ui, [&] { clicked = clicked || menu_item(ui, Icon::Trash, "Delete", Danger::Yes); });
        // Used only to aim the pointer: the entry's least size from the corner of the Ui, whatever
        // width it really takes.
        r.rect = Rect::from_min_size(ui.min_rect().min, { 180, 36 });
    };
    h.frame(draw);
    EXPECT_EQ(painted.texts.at(0).color, p.danger);
    h.move_pointer(r.rect.center());
    h.frames(2, draw);
    EXPECT_EQ(painted.rects.at(0).fill, p.danger_soft);
    EXPECT_FALSE(clicked);
    h.click_at(r.rect.center(), draw);
    EXPECT_TRUE(clicked);
}

using Checkbox = PaletteTest;

// checkbox changes the variable it is given, so the test reads value itself. The unticked box is a
// single framed rectangle, and ticking it adds a mesh.
TEST_F(Checkbox, AClickInvertsTheValueAndThePictureFollows)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    bool value = false;
    Response r;
    Recorded painted;
    auto draw = [&](Ui& ui) { painted = record(ui, [&] { r = checkbox(ui, value); }); };
    h.frame(draw);
    EXPECT_EQ(r.rect.size(), (Vec2 { 18, 18 }));
    ASSERT_EQ(painted.rects.size(), 1u);
    EXPECT_EQ(painted.rects[0].fill, p.field);
    EXPECT_EQ(painted.rects[0].stroke, (Stroke { 1.5f, p.border_strong }));
    EXPECT_TRUE(painted.meshes.empty());

    h.click_at(r.rect.center(), draw);
    EXPECT_TRUE(value);
    // The value is checked straight after the click, the picture after three further frames.
    h.frames(3, draw);
    EXPECT_EQ(painted.meshes.size(), 1u);
    h.click_at(r.rect.center(), draw);
    EXPECT_FALSE(value);
}
