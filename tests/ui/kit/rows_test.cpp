/*
 * Draws the kit's row widgets in a headless harness and checks both the shapes they add and their
 * answers to clicks. A frame runs a draw lambda, record copies the new shapes into painted, and
 * the checks read that copy afterwards. Each frame overwrites painted, so the checks see the
 * latest frame, and positions needed later are saved first. Each suite name is an alias of the
 * palette fixture, which starts every test on midnight.
 */
#include "ui/kit/palette.h"
#include "ui/kit/sections.h"
#include "ui/kit/segmented.h"
#include "ui/kit/card.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/wordmark.h"
#include "ui/testing/harness.h"
#include "ui/testing/recorder.h"

#include "../headless/printers.h"
#include "palette_fixture.h"
#include "ui/core/text/utf8.h"
#include "ui/kit/kit_paint.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::kit;
using ui::testkit::record;
using ui::testkit::Recorded;

using Elide = PaletteTest;

TEST_F(Elide, KeepsWhatFitsAndOtherwiseTheLongestFittingPrefix)
{
    testkit::Harness h;
    auto& ctx = h.ctx();
    std::string text = "Quarterly planning — élan and budget";
    // The measured full width is the exact limit at which nothing may be cut; the other limits are
    // taken as fractions of it, so the test does not depend on the font's metrics.
    float full = testkit::text_width(h.ctx(), text, 14, 500);
    EXPECT_EQ(elide(ctx, text, 14, 500, full), text);
    EXPECT_EQ(elide(ctx, "wait…", 14, 500, 1000), "wait…");
    // Even when the ellipsis itself is wider than the limit it is still returned, while an empty
    // text stays empty at width 0.
    EXPECT_EQ(elide(ctx, text, 14, 500, 1), "…");
    EXPECT_EQ(elide(ctx, "", 14, 500, 0), "");

    // Two limits cut well inside the text and the last is one unit short of the full width, the
    // tightest case in which something must go.
    for (float max : { full * 0.3f, full * 0.55f, full - 1 }) {
        std::string out = elide(ctx, text, 14, 500, max);
        ASSERT_TRUE(out.ends_with("…")) << out;
        EXPECT_LE(testkit::text_width(h.ctx(), out, 14, 500), max);
        // One more character would not fit.
        std::string prefix = out.substr(0, out.size() - std::string("…").size());
        // ASSERT stops here if the result is not a cut of the original, since the character count
        // taken from it below would then mean nothing.
        ASSERT_TRUE(text.starts_with(prefix));
        auto chars = utf8::decode_all(text);
        auto k = utf8::count(prefix);
        // The text holds multi-byte characters, so the prefix is extended in code points; adding
        // one byte could split the é or the dash. With k characters kept, k + 1 plus the ellipsis
        // has to be too wide, which proves that the prefix is the longest one.
        std::string longer = utf8::encode(std::u32string_view(chars).substr(0, k + 1)) + "…";
        EXPECT_GT(testkit::text_width(h.ctx(), longer, 14, 500), max) << out;
    }

    Response r;
    Recorded painted;
    h.frame([&](Ui& ui) {
        painted = record(ui, [&] { r = elided_label(ui, text, 14, 500, Color::hex(0x112233FF), full * 0.5f); });
    });
    ASSERT_EQ(painted.texts.size(), 1u);
    EXPECT_EQ(painted.texts[0].text, elide(ctx, text, 14, 500, full * 0.5f));
    EXPECT_EQ(painted.texts[0].color, Color::hex(0x112233FF));
}

using Wordmark = PaletteTest;

TEST_F(Wordmark, RunsFromTheGradientStartToItsEndInEveryPalette)
{
    for (uint8_t palette = 0; palette < 4; ++palette) {
        theme::ACTIVE_PALETTE = palette;
        auto const& p = theme::active_palette();
        testkit::Harness h;
        std::shared_ptr<Galley const> galley;
        Response r;
        h.frame([&](Ui& ui) {
            auto& layer = ui.ctx().layer_shapes(ui.painter().layer());
            size_t first = layer.shapes.size();
            r = wordmark(ui, 30);
            // A failed ASSERT leaves just this lambda, not the test. The galley then stays null
            // and the check after the frame ends the test.
            ASSERT_EQ(layer.shapes.size(), first + 1);
            galley = std::get<TextShape>(layer.shapes[first].kind).galley;
        });
        ASSERT_TRUE(galley);
        EXPECT_EQ(galley->text(), "Moravine");
        auto const& sections = galley->job().sections;
        ASSERT_EQ(sections.size(), 8u);
        EXPECT_EQ(sections.front().format.color, p.accent_start);
        EXPECT_EQ(sections.back().format.color, p.accent_end);
        // Eight letters make seven steps from start to end, so the letter at index i sits at i /
        // 7: index 0 is the pure start colour, index 7 the pure end colour and index 3 is at 3/7.
        EXPECT_EQ(sections[3].format.color, Color::lerp(p.accent_start, p.accent_end, 3.0f / 7));
        EXPECT_EQ(sections[0].format.weight, 800);
        EXPECT_FLOAT_EQ(sections[0].format.letter_spacing, -0.6f);
        EXPECT_EQ(r.rect.size(), galley->size());
    }
}

using Sections = PaletteTest;

TEST_F(Sections, CaptionsAreUpperCaseBoldAndSpacedAndTheDividerSplitsNineRows)
{
    // The ß becomes two letters in upper case, so 14 characters turn into 15; mapping one
    // character to one character would fail here.
    auto job = section_label("Straße members", 12, Color::hex(0x445566FF));
    EXPECT_EQ(job.text, "STRASSE MEMBERS");
    ASSERT_EQ(job.sections.size(), 1u);
    EXPECT_EQ(job.sections[0].format.weight, 700);
    EXPECT_FLOAT_EQ(job.sections[0].format.letter_spacing, 1.2f);
    EXPECT_EQ(job.sections[0].format.color, Color::hex(0x445566FF));

    auto const& p = theme::active_palette();
    testkit::Harness h;
    Recorded painted;
    float divider_top = 0, divider_bottom = 0;
    h.frame([&](Ui& ui) {
        painted = record(ui, [&] {
            section_header(ui, no_icon, "Pinned");
            // Taken after the header and before the divider, so the difference measured below is
            // the divider's full height, padding included.
            divider_top = ui.cursor().y;
            divider(ui);
            divider_bottom = ui.min_rect().bottom();
        });
    });
    EXPECT_EQ(divider_bottom - divider_top, 9);
    auto const* caption = painted.find_text("PINNED");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->color, p.text_muted);
    EXPECT_EQ(painted.paths, 1u);
}

using ToggleRow = PaletteTest;

TEST_F(ToggleRow, TheSwitchAndItsLabelBothToggleAndTheKnobMoves)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    bool value = false;
    Response r;
    Recorded painted;
    auto draw = [&](Ui& ui) { painted = record(ui, [&] { r = toggle_row(ui, value, "Start with the system"); }); };
    h.frame(draw);
    ASSERT_EQ(painted.rects.size(), 1u);
    Rect track = painted.rects[0].rect;
    EXPECT_EQ(track.size(), (Vec2 { 36, 20 }));
    EXPECT_EQ(painted.rects[0].fill, p.control_hover);
    EXPECT_EQ(painted.rects[0].stroke, (Stroke { 1, p.border_strong }));
    ASSERT_EQ(painted.circles.size(), 1u);
    // The knob's centre is half the track height from the left end: 20 / 2 = 10. With a radius of
    // 7 it keeps 3 units of track around it.
    EXPECT_EQ(painted.circles[0].center, (Vec2 { track.left() + 10, track.center().y }));
    EXPECT_EQ(painted.circles[0].radius, 7);
    auto const* label = painted.find_text("Start with the system");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->color, p.text);
    // Saved as a plain point because the next frame replaces painted, and label with it.
    Vec2 on_label = label->pos + label->size / 2;

    h.click_at(track.center(), draw);
    EXPECT_TRUE(value);
    // The click has changed value; one more frame gives a recording painted wholly in the new
    // state.
    h.frame(draw);
    // Switched on, the track is painted as a mesh instead of a rect, so the rect list is empty and
    // the knob sits 10 from the right end.
    EXPECT_TRUE(painted.rects.empty());
    EXPECT_EQ(painted.meshes.size(), 1u);
    EXPECT_EQ(painted.circles.at(0).center, (Vec2 { track.right() - 10, track.center().y }));

    // Clicking the label has to flip the same value back to false. The pointer stays there, which
    // is why the cursor can be checked over the label.
    h.click_at(on_label, draw);
    EXPECT_FALSE(value);
    EXPECT_EQ(h.last_output().platform.cursor, Cursor::PointingHand);
}

using Card = PaletteTest;

TEST_F(Card, ShadowBaseAndTintWithCornersOf16)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    Recorded painted;
    Rect rect = Rect::from_min_size({ 40, 40 }, { 300, 200 });
    h.frame([&](Ui& ui) { painted = record(ui, [&] { paint_card(ui.painter(), rect); }); });
    ASSERT_EQ(painted.rects.size(), 3u);
    EXPECT_EQ(painted.rects[0].rect, rect.translate({ 0, 8 }));
    EXPECT_EQ(painted.rects[0].blur, 26);
    EXPECT_EQ(painted.rects[0].fill, p.shadow.scaled(0.7f));
    // The card colour is translucent, so an opaque background lies between it and the shadow;
    // without that base the shadow would show through the card.
    EXPECT_EQ(painted.rects[1].fill, p.background);
    EXPECT_EQ(painted.rects[2].fill, p.card);
    EXPECT_EQ(painted.rects[2].stroke, (Stroke { 1, p.border }));
    for (auto const& r : painted.rects)
        EXPECT_EQ(r.radii, CornerRadii::same(16));
}

using Segmented = PaletteTest;

TEST_F(Segmented, TabsShareTheTrackCountsStopAt99AndAClickGivesTheIndex)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    std::vector<SegmentItem> items {
        { "Rooms", 0, no_icon },
        { "People", 150, no_icon },
        { "Requests", 4, no_icon },
    };
    size_t selected = 0;
    std::optional<size_t> clicked;
    Recorded painted;
    Rect strip;
    auto draw = [&](Ui& ui) {
        // The area offers 400 units of height, but the strip may take just the 40 it was asked
        // for, as its min_rect shows.
        Ui area = ui.child(Rect::from_min_size({ 20, 20 }, { 306, 400 }), Layout::top_down());
        painted = record(area, [&] {
            auto got = segmented(area, items, selected, 40, 13);
            // Keeps an index once it was reported; a later frame without a click returns nothing
            // and must not erase it.
            if (got)
                clicked = got;
        });
        strip = area.min_rect();
    };
    h.frame(draw);
    EXPECT_EQ(strip, Rect::from_min_size({ 20, 20 }, { 306, 40 }));
    ASSERT_GE(painted.rects.size(), 3u);
    EXPECT_EQ(painted.rects[0].fill, p.field);
    // Inner width 300, three tabs of (300 - 6) / 3 = 98 with gaps of 3.
    ASSERT_EQ(painted.meshes.size(), 1u);
    // A count of 150 is shown as 99, with no plus sign.
    auto const* big = painted.find_text("99");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(painted.find_text("99+"), nullptr);
    EXPECT_EQ(big->color, p.background);
    EXPECT_EQ(painted.find_text("Rooms")->color, Color::white());
    EXPECT_EQ(painted.find_text("People")->color, p.text_secondary);
    // The pills of unselected tabs are accent_text.
    int accent_pills = 0;
    // The comparison binds before +=, so each matching rect adds 1. People and Requests have
    // counts and are unselected, which gives two pills.
    for (auto const& r : painted.rects)
        accent_pills += r.fill == p.accent_text && r.rect.height() == 17;
    EXPECT_EQ(accent_pills, 2);
    // The People block is centred in its tab: label + 23 for the pill.
    auto const* people = painted.find_text("People");
    // The strip starts at 20 and is inset by 3, so the first tab starts at 23. Adding its width
    // 98, the gap 3 and half a tab 49 puts the second tab's centre at 173.
    float tab_centre = 23 + 98 + 3 + 49;
    EXPECT_FLOAT_EQ(people->pos.x, tab_centre - (testkit::text_width(h.ctx(), "People", 13, 600) + 23) / 2);

    // The third tab is two steps of 98 + 3 further on: 23 + 202 + 49 = 274. The y of 40 is the
    // middle of a strip running from 20 to 60.
    Vec2 third = { 23 + 2 * 101 + 49, 40 };
    h.move_pointer(third);
    h.frames(2, draw);
    EXPECT_EQ(painted.find_text("Requests")->color, p.text);
    EXPECT_EQ(h.last_output().platform.cursor, Cursor::PointingHand);
    h.click_at(third, draw);
    EXPECT_EQ(clicked, 2u);

    selected = 1;
    // Cleared so that the next frame proves that a selected tab is not reported as clicked just
    // because it is drawn.
    clicked.reset();
    h.frame(draw);
    EXPECT_EQ(painted.find_text("99")->color, p.accent);
    EXPECT_FALSE(clicked);
}
