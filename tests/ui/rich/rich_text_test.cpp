/*
 * Lays out and paints rich text in frames of a test harness, then checks glyph ranges, sections,
 * the target under the pointer and the vertices in the draw lists. Several tests run one draw
 * closure twice: the first frame gives the rectangles or the requests, then the pointer moves or
 * the pictures arrive, and the second frame shows the effect. What a check needs after the frame
 * is captured by reference, because the layout itself lives inside the closure. Shapes are found
 * by colour and pictures by one texture id.
 */
#include "ui/kit/palette.h"
#include "ui/rich/rich_layout.h"
#include "ui/rich/rich_paint.h"
#include "ui/rich/split_runs.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using rich::Run;
using ui::Rect;
using ui::Vec2;

// Picture draws are recognised by this id alone, so nothing else drawn in a frame may share it.
constexpr uintptr_t picture_texture = 7;

// The App's picture cache as rich text sees it: requests are recorded and
// pictures "arrive" when a test says so.
class FakePictures final : public ui::PictureSource {
public:
    void request_picture(std::string const& key) override { ++requests[key]; }
    // The answer is the same for whatever key, so a count of painted pictures does not tell which
    // ones they were; the keys are checked through the recorded requests.
    std::optional<ui::Picture> picture(std::string const& key) const override
    {
        if (!arrived)
            return std::nullopt;
        (void)key;
        return ui::Picture { ui::TextureId { picture_texture }, 1, 1 };
    }

    // Requests per key. The size of the map is the number of distinct keys, which stays the same
    // when later frames ask again.
    std::map<std::string, int> requests;
    bool arrived { false };
};

// Sums indices rather than commands, because ImGui can merge neighbouring draws with the same
// texture into one command.
size_t picture_indices(ui::testkit::Harness const& h)
{
    size_t indices = 0;
    for (auto const* list : h.last_output().draw_lists)
        for (auto const& cmd : list->CmdBuffer)
            if (reinterpret_cast<uintptr_t>(cmd.GetTexID()) == picture_texture)
                indices += cmd.ElemCount;
    return indices;
}

// How many pictures were painted, counted in units of one image as the
// painter tessellates it (with its anti-aliased rim).
size_t pictures_painted(ui::testkit::Harness& h)
{
    // Taken first, because the reference frame below replaces the output that picture_indices
    // reads.
    size_t drawn = picture_indices(h);
    h.frame([](ui::Ui& ui) {
        ui.painter().image(ui::TextureId { picture_texture }, Rect::from_min_size({ 0, 0 }, { 20, 20 }),
            Rect::from_min_max({ 0, 0 }, { 1, 1 }), ui::Color::white());
    });
    size_t one = picture_indices(h);
    // With three pictures on screen, drawn is three times one and the result is 3. This relies on
    // an image taking the same number of indices at any size, as the reference is 20 by 20 and the
    // emoji are not. The test for zero guards the division.
    return one == 0 ? 0 : drawn / one;
}

// The vertices drawn in one colour; shapes are told apart by colour.
std::vector<Vec2> vertices_in(ui::testkit::Harness const& h, ui::Color colour)
{
    // The packed colour must match exactly, alpha included, so a vertex faded by anti-aliasing is
    // not counted.
    std::vector<Vec2> out;
    for (auto const* list : h.last_output().draw_lists)
        for (auto const& v : list->VtxBuffer)
            if (v.col == colour.to_vertex())
                out.push_back({ v.pos.x, v.pos.y });
    return out;
}

// The colours all differ, which lets the tests tell links, mentions and fills apart. The expected
// sizes below follow from the font size of 15.
rich::RichStyle test_style()
{
    return { 15, ui::Color::rgb(10, 10, 10), ui::Color::rgb(0, 0, 200), ui::Color::rgb(0, 150, 0), ui::Color::rgb(200, 200, 0) };
}

}

TEST(RichLayout, SectionsSpansAndEditedSuffix)
{
    ui::testkit::Harness h;
    rich::Runs runs { { Run::Text { "hi " } }, { Run::Mention { "Me", true } }, { Run::Mention { "Bo", false } },
        { Run::Text { " see " } }, { Run::Link { "https://a.io" } }, { Run::Emoji { "\U0001F600", "1f600" } } };
    auto edited = ui::Color::rgb(1, 2, 3);
    h.frame([&](ui::Ui& ui) {
        auto style = test_style();
        auto layout = rich::layout_runs(ui, runs, style, 1000, edited);
        EXPECT_EQ(layout.galley->text(), "hi @Me@Bo see https://a.io\u25A1 (edited)");
        EXPECT_EQ(layout.emoji_size, 21);
        // Six runs give four spans, since plain text gets none.
        ASSERT_EQ(layout.spans.size(), 4u);
        // Character offsets with the end excluded: "hi " fills 0 to 3, "@Me" 3 to 6, "@Bo" 6 to 9,
        // " see " 9 to 14, the twelve characters of the link 14 to 26, and the emoji's single
        // square 26 to 27.
        std::pair<uint32_t, uint32_t> ranges[] = { { 3, 6 }, { 6, 9 }, { 14, 26 }, { 26, 27 } };
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(layout.spans[i].first, ranges[i].first);
            EXPECT_EQ(layout.spans[i].end, ranges[i].second);
        }
        EXPECT_EQ(layout.spans[0].run, runs[1]);

        auto const& sections = layout.galley->job().sections;
        // One section for each of the six runs and one for the suffix. A pill reaches 3 beyond its
        // text on either side, so the leading space is 3 before "@Me", 3 + 3 between the two
        // mentions and 3 after "@Bo".
        ASSERT_EQ(sections.size(), 7u);
        // Mentions of the user are white; a mention after a mention gets
        // room for both pills, and so does the text after it.
        float leads[] = { 0, 3, 6, 3, 0, 0, 0 };
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_EQ(sections[i].leading_space, leads[i]) << i;
            EXPECT_EQ(sections[i].format.line_height, 22.0f) << i;
        }
        EXPECT_EQ(sections[1].format.weight, 600);
        EXPECT_EQ(sections[1].format.color, ui::Color::white());
        EXPECT_EQ(sections[2].format.color, style.mention_colour);
        EXPECT_EQ(sections[4].format.color, style.link_colour);
        // The square only reserves room for the picture, so it takes part in the layout but stays
        // invisible.
        EXPECT_TRUE(sections[5].format.color.is_transparent());
        // The placeholder is a tenth of the font size wider than the square.
        auto const& glyph = layout.galley->glyphs()[26];
        EXPECT_NEAR(glyph.advance, 21 + 1.5f, 0.05f);
        EXPECT_NEAR(sections[6].format.size, 0.74f * 15, 1e-4);
        EXPECT_EQ(sections[6].format.color, edited);
        EXPECT_EQ(layout.galley->rows().size(), 1u);
    });
}

TEST(RichPaint, WrappedLinkHasTwoUnderlinesThatLightUpTogether)
{
    ui::testkit::Harness h;
    FakePictures pictures;
    rich::Runs runs { { Run::Link { "https://example.org/a/very/long/path/that/wraps" } } };
    auto style = test_style();
    Vec2 origin { 20, 20 };
    std::vector<Rect> rows;
    rich::RichTarget target;
    auto draw = [&](ui::Ui& ui) {
        auto layout = rich::layout_runs(ui, runs, style, 120);
        // Uses the same origin as the painting below, so that a pointer position taken from these
        // rectangles lands on the painted link.
        rows = rich::span_rects(*layout.galley, origin, layout.spans[0].first, layout.spans[0].end);
        target = rich::paint_rich_text(pictures, ui.painter(), layout, origin, style);
    };
    h.frame(draw);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_GT(rows[1].min.y, rows[0].min.y + 0.5f);
    EXPECT_TRUE(std::holds_alternative<rich::RichTarget::None>(target.value));
    // Without this check, finding the focus colour after the pointer has moved would not prove
    // that hovering brought it.
    EXPECT_TRUE(vertices_in(h, ui::theme::active_palette().border_focus).empty());

    // The pointer is on the second row alone, yet the first row's underline has to light up too.
    h.move_pointer(rows[1].center());
    h.frame(draw);
    auto* link = std::get_if<rich::RichTarget::Link>(&target.value);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url, "https://example.org/a/very/long/path/that/wraps");
    auto focus = vertices_in(h, ui::theme::active_palette().border_focus);
    // Underlines of the first and the last row, both highlighted.
    for (Rect row : { rows.front(), rows.back() }) {
        // An underline counts for a row if it lies between the row's middle and 4 below its bottom
        // edge.
        bool under_row = std::any_of(focus.begin(), focus.end(), [&](Vec2 v) { return v.y > row.center().y && v.y < row.max.y + 4; });
        EXPECT_TRUE(under_row);
    }
}

TEST(RichPaint, MentionOfTheUserIsWhiteOnAnAccentPill)
{
    ui::testkit::Harness h;
    FakePictures pictures;
    rich::Runs runs { { Run::Text { "hey " } }, { Run::Mention { "Me", true } }, { Run::Text { " and " } },
        { Run::Mention { "Bo", false } } };
    auto style = test_style();
    std::vector<Rect> bo;
    rich::RichTarget target;
    auto draw = [&](ui::Ui& ui) {
        auto layout = rich::layout_runs(ui, runs, style, 1000);
        bo = rich::span_rects(*layout.galley, { 0, 0 }, layout.spans[1].first, layout.spans[1].end);
        target = rich::paint_rich_text(pictures, ui.painter(), layout, { 0, 0 }, style);
    };
    h.frame(draw);
    // Both pills are painted without any hovering: the user's own in the accent colour, the other
    // in the style's fill.
    EXPECT_FALSE(vertices_in(h, ui::theme::active_palette().accent).empty());
    EXPECT_FALSE(vertices_in(h, style.mention_fill).empty());

    // One rectangle means the name did not wrap, so its centre is a point on the pill.
    ASSERT_EQ(bo.size(), 1u);
    h.move_pointer(bo[0].center());
    h.frame(draw);
    auto* mention = std::get_if<rich::RichTarget::Mention>(&target.value);
    ASSERT_TRUE(mention);
    EXPECT_EQ(mention->name, "Bo");
    EXPECT_NEAR(mention->pill.min.x, bo[0].min.x - 3, 1e-3);
    // The pill's height comes from the font size and not from the row: 2 * 0.68 * 15 = 20.4.
    EXPECT_NEAR(mention->pill.height(), 2 * 0.68f * 15, 1e-3);
}

TEST(RichPaint, AMentionPillFillsTheRoomLeftForItAndNoMore)
{
    // Whatever follows the mention (a word after a space, or a full stop
    // straight after it), the pill ends where the next character begins, as
    // it begins where the one before ends.
    for (std::string_view after : { " next word", ".", " ." }) {
        SCOPED_TRACE(after);
        ui::testkit::Harness h;
        FakePictures pictures;
        rich::Runs runs { { Run::Text { "hey " } }, { Run::Mention { "Bob Stone", false } }, { Run::Text { std::string(after) } } };
        auto style = test_style();
        rich::RichTarget target;
        Rect pill;
        float before_end = 0;
        float after_start = 0;
        auto draw = [&](ui::Ui& ui) {
            auto layout = rich::layout_runs(ui, runs, style, 1000);
            auto const& glyphs = layout.galley->glyphs();
            auto const& span = layout.spans[0];
            // Needs a character on both sides of the mention: "hey " gives the glyph before it,
            // and each of the following texts gives the one at span.end.
            before_end = glyphs[span.first - 1].x + glyphs[span.first - 1].advance;
            after_start = glyphs[span.end].x;
            // This rectangle only serves to aim the pointer; the checks use the pill that painting
            // reports.
            pill = rich::span_rects(*layout.galley, { 0, 0 }, span.first, span.end).front().expand2({ 3, 0 });
            target = rich::paint_rich_text(pictures, ui.painter(), layout, { 0, 0 }, style);
        };
        h.frame(draw);
        h.move_pointer(pill.center());
        h.frame(draw);
        auto* mention = std::get_if<rich::RichTarget::Mention>(&target.value);
        ASSERT_TRUE(mention);
        // Glyph positions include the leading space, so the gap from before_end to the name is
        // exactly the pill's overhang on that side.
        EXPECT_NEAR(mention->pill.min.x, before_end, 1e-3);
        EXPECT_NEAR(mention->pill.max.x, after_start, 1e-3);
    }
}

TEST(RichPaint, EmojiPicturesAreRequestedAndPaintedOnceArrived)
{
    ui::testkit::Harness h;
    FakePictures pictures;
    auto runs = rich::split_runs("\U0001F600\U0001F44D\u2764\uFE0F", {}, "");
    // Four code points but three runs, as the heart and its variation selector belong together.
    ASSERT_EQ(runs.size(), 3u);
    auto draw = [&](ui::Ui& ui) {
        auto layout = rich::layout_runs(ui, runs, test_style(), 1000);
        rich::paint_rich_text(pictures, ui.painter(), layout, { 0, 0 }, test_style());
    };
    h.frame(draw);
    // Painting asks for the pictures even though none can be drawn yet. The heart's key below has
    // no variation selector in it.
    EXPECT_EQ(pictures.requests.size(), 3u);
    EXPECT_EQ(pictures.requests.count("/emoji/1f600.webp"), 1u);
    EXPECT_EQ(pictures.requests.count("/emoji/2764.webp"), 1u);
    // This count runs a frame of its own without the text, so the text has to be drawn again
    // before the next count.
    EXPECT_EQ(pictures_painted(h), 0u);

    pictures.arrived = true;
    h.frame(draw);
    EXPECT_EQ(pictures_painted(h), 3u);
}

TEST(RichPaint, SingleEmojiPaintsItsPictureOrFallsBackToText)
{
    ui::testkit::Harness h;
    FakePictures pictures;
    pictures.arrived = true;
    h.frame([&](ui::Ui& ui) {
        rich::paint_emoji(pictures, ui.painter(), Rect::from_min_size({ 0, 0 }, { 30, 30 }), "\U0001F44D\U0001F3FE");
        rich::paint_emoji(pictures, ui.painter(), Rect::from_min_size({ 40, 0 }, { 30, 30 }), "x");
    });
    // The skin tone is dropped from the key, and "x" asks for nothing, which leaves one request
    // and one picture.
    EXPECT_EQ(pictures.requests.count("/emoji/1f44d.webp"), 1u);
    EXPECT_EQ(pictures.requests.size(), 1u);
    EXPECT_EQ(pictures_painted(h), 1u);
}

TEST(RichPreview, ShortensToTheWidthAndNeverBelowTheEllipsis)
{
    ui::testkit::Harness h;
    FakePictures pictures;
    auto colour = ui::Color::rgb(9, 9, 9);
    // In order: a text to be cut with an emoji in it, an empty one, one that fits, a limit below
    // the ellipsis, and emoji alone.
    struct {
        std::string text;
        float max_width;
    } const cases[] = { { "a long preview of a message \U0001F600 that does not fit", 120 }, { "", 50 },
        { "short", 500 }, { "anything", 1 }, { "\U0001F600\U0001F600\U0001F600", 30 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        Rect full, shown, dots;
        h.frame([&](ui::Ui& ui) {
            // The limit of 1e6 stands for no limit, so full and dots are the natural widths of the
            // text and of the ellipsis.
            full = rich::preview_line(pictures, ui, c.text, 14, colour, 1e6).rect;
            shown = rich::preview_line(pictures, ui, c.text, 14, colour, c.max_width).rect;
            dots = rich::preview_line(pictures, ui, "\u2026", 14, colour, 1e6).rect;
        });
        if (c.text.empty()) {
            EXPECT_EQ(shown.width(), 0);
        } else if (c.max_width < dots.width()) {
            // Narrower than the ellipsis: the ellipsis alone, wider than asked.
            EXPECT_NEAR(shown.width(), dots.width(), 1e-3);
        } else {
            EXPECT_LE(shown.width(), std::max(c.max_width, 0.0f));
            // A generous limit must not stretch the line: "short" at 500 stays within its own
            // width.
            EXPECT_LE(shown.width(), full.width());
        }
    }
}
