/*
 * Feeds clicks, text and keys to the text field through the harness and checks the caller's
 * string, the focus and the painted shapes. Input is queued on the harness and takes effect when a
 * frame runs the draw lambda, so each step is followed by one or more frames before its result is
 * read. The string lives outside the lambda and carries the edits from frame to frame, and the id
 * ties the frames to the same field.
 */
#include "ui/kit/text_field.h"
#include "ui/testing/harness.h"
#include "ui/testing/recorder.h"

#include "../headless/printers.h"
#include "palette_fixture.h"
#include "ui/core/text/utf8.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::kit;
using ui::testkit::record;
using ui::testkit::Recorded;

using TextField = PaletteTest;

TEST_F(TextField, TypingEditsTheTextAndFocusBringsTheRingOutsideTheBorder)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    std::string text;
    Id id = Id::make("search");
    Response r;
    Recorded painted;
    auto draw = [&](Ui& ui) {
        painted = record(ui, [&] { r = text_field(ui, id, text, "Search", { .icon = no_icon, .height = 40, .corner_radius = 12 }); });
    };
    h.frame(draw);
    ASSERT_EQ(painted.rects.size(), 1u);
    Rect frame = painted.rects[0].rect;
    EXPECT_EQ(frame.height(), 40);
    EXPECT_EQ(painted.rects[0].fill, p.field);
    EXPECT_EQ(painted.rects[0].stroke, (Stroke { 1, p.border }));
    auto const* hint = painted.find_text("Search");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->color, p.text_muted);
    EXPECT_GE(hint->pos.x, frame.left() + 14);

    // Typed text goes to the focused field, so the click has to come first. Its position comes
    // from the unfocused frame recorded above.
    h.click_at(frame.center(), draw);
    h.type_text("héllo wörld");
    h.frames(2, draw);
    EXPECT_EQ(text, "héllo wörld");
    // The ring, the frame, then the editor's caret.
    ASSERT_GE(painted.rects.size(), 2u);
    // With focus the ring becomes rect 0 and the frame moves to index 1. The ring is compared with
    // the frame saved before focus, grown by 1.5 on each side.
    EXPECT_EQ(painted.rects[0].rect, frame.expand(1.5f));
    EXPECT_EQ(painted.rects[0].stroke, (Stroke { 3, p.focus_ring }));
    EXPECT_EQ(painted.rects[0].stroke_kind, StrokeKind::Outside);
    EXPECT_EQ(painted.rects[1].stroke, (Stroke { 1, p.border_focus }));
    EXPECT_EQ(painted.rects[1].radii, CornerRadii::same(12));

    h.key(Key::Backspace);
    h.frame(draw);
    EXPECT_EQ(text, "héllo wörl");
}

TEST_F(TextField, TextSizeStepsAt44AndTheIconMovesTheTextRight)
{
    struct Case {
        float height;
        Icon icon;
        float size;
        float text_left;
    };
    // Heights 44 and 43 sit on either side of the step: 44 gives size 15, 43 gives 14. The icon
    // case starts its text at 38 instead of 14, so the icon takes 24 units.
    for (auto const& c : { Case { 44, no_icon, 15, 14 }, Case { 43, Icon::Search, 14, 38 } }) {
        SCOPED_TRACE(c.height);
        testkit::Harness h;
        std::string text = "Ada";
        Recorded painted;
        auto draw = [&](Ui& ui) {
            painted = record(ui, [&] { text_field(ui, Id::make("f"), text, "", { .icon = c.icon, .height = c.height }); });
        };
        h.frames(2, draw);
        Rect frame = painted.rects.at(0).rect;
        auto const* shown = painted.find_text("Ada");
        ASSERT_NE(shown, nullptr);
        // The chosen font size is not visible in a recording, so it is inferred from the line
        // height of the same word measured at the expected size.
        EXPECT_FLOAT_EQ(shown->size.y, text_galley(h.ctx(), "Ada", c.size, 400, Color::white())->size().y);
        EXPECT_GE(shown->pos.x, frame.left() + c.text_left);
        EXPECT_LT(shown->pos.x, frame.left() + c.text_left + 4);
    }
}

TEST_F(TextField, EnterEndsEditingUnlessTheFieldKeepsTheFocus)
{
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        testkit::Harness h;
        std::string text;
        Id id = Id::make("comment");
        Response r;
        auto draw = [&](Ui& ui) { r = text_field(ui, id, text, "Add a comment", { .keep_focus_on_enter = keep }); };
        h.frame(draw);
        // Needs the frame before it, which fills r with the field's rectangle.
        h.click_at(r.rect.center(), draw);
        ASSERT_TRUE(h.ctx().has_focus(id));
        h.type_text("first");
        h.frame(draw);
        h.key(Key::Enter);
        h.frames(2, draw);
        // Focus after Enter must equal the flag, so one check covers both passes. The typed text
        // stays in either case; Enter does not clear it or add a line break.
        EXPECT_EQ(h.ctx().has_focus(id), keep);
        EXPECT_EQ(text, "first");
        if (keep) {
            // The caller empties the string, as after sending a comment. No click follows, so
            // "second" can arrive only if the field still has the focus.
            text.clear();
            h.type_text("second");
            h.frame(draw);
            EXPECT_EQ(text, "second");
        }
    }
}

TEST_F(TextField, APasswordFieldMasksWhatIsShown)
{
    testkit::Harness h;
    std::string text = "hunter2";
    Recorded painted;
    h.frames(2, [&](Ui& ui) {
        painted = record(ui, [&] { text_field(ui, Id::make("pw"), text, "Password", { .password = true }); });
    });
    EXPECT_EQ(painted.find_text("hunter2"), nullptr);
    ASSERT_EQ(painted.texts.size(), 1u);
    // Counts characters rather than bytes, because a mask character may take several bytes;
    // "hunter2" has to give seven.
    EXPECT_EQ(ui::utf8::count(painted.texts[0].text), 7u);
}
