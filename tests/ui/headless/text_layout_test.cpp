#include "ui/core/text/emoji_font.h"
#include "ui/core/text/font_faces.h"
#include "ui/core/text/galley.h"
#include "ui/core/text/galley_cache.h"
#include "ui/core/text/utf8.h"
#include "ui/testing/harness.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace {

TextFormat body(float size = 15, uint16_t weight = 400)
{
    return TextFormat::simple(size, weight, Color::white());
}

// The width the measurer gives a text on one line; expectations are
// computed from it, never from absolute numbers.
float width_of(std::string_view text, TextFormat const& f = body())
{
    return layout(LayoutJob::simple(text, f))->size().x;
}

std::vector<std::string> row_texts(Galley const& g)
{
    std::vector<std::string> rows;
    for (auto const& row : g.rows()) {
        std::string s;
        for (uint32_t i = row.glyph_begin; i < row.glyph_end; ++i)
            utf8::append(s, g.glyphs()[i].chr);
        rows.push_back(s);
    }
    return rows;
}

}

TEST(TextLayout, OneLineIsAsWideAsItsAdvancesAndLetterSpacing)
{
    auto& faces = FaceLibrary::instance();
    float h = faces.advance_em(FaceId::InterRegular, 'H') * 15;
    float i = faces.advance_em(FaceId::InterRegular, 'i') * 15;
    EXPECT_NEAR(width_of("Hi"), h + i, 1e-4);
    TextFormat spaced = body();
    spaced.letter_spacing = 0.4f;
    EXPECT_NEAR(width_of("Hi", spaced), h + i + 0.8f, 1e-4);
    // Widths scale linearly with the size, whatever sizes are baked.
    EXPECT_NEAR(width_of("Moravine", body(30)), 2 * width_of("Moravine", body(15)), 1e-3);
    // Heavier weights are wider.
    EXPECT_GT(width_of("Moravine", body(15, 700)), width_of("Moravine", body(15, 400)));
}

TEST(TextLayout, WeightsMapToTheNearestEmbeddedFace)
{
    struct Case {
        uint16_t weight;
        bool italic;
        FaceId face;
    } cases[] = {
        { 100, false, FaceId::InterRegular },
        { 400, false, FaceId::InterRegular },
        { 500, false, FaceId::InterMedium },
        { 549, false, FaceId::InterMedium },
        { 600, false, FaceId::InterSemiBold },
        { 700, false, FaceId::InterBold },
        { 800, false, FaceId::InterExtraBold },
        { 900, false, FaceId::InterExtraBold },
        { 600, true, FaceId::InterSemiBoldItalic },
    };
    for (auto const& c : cases)
        EXPECT_EQ(face_for(FontFamily::Proportional, c.weight, c.italic), c.face) << c.weight;
    EXPECT_EQ(face_for(FontFamily::Monospace, 700, false), FaceId::DejaVuSansMono);
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords)
{
    struct Case {
        std::string text;
        // The wrap width, as the width of a reference text.
        std::string fits;
        std::vector<std::string> rows;
    } cases[] = {
        { "alpha beta gamma", "alpha beta", { "alpha beta ", "gamma" } },
        { "alpha beta gamma", "gamma", { "alpha ", "beta ", "gamma" } },
        { "one\ntwo three", "two three", { "one\n", "two three" } },
        { "abcdefghij", "abcd", { "abcd", "efgh", "ij" } },
        // Spaces hang at the end of a row instead of starting the next.
        { "alpha   beta", "alpha", { "alpha   ", "beta" } },
    };
    for (auto const& c : cases) {
        float wrap = width_of(c.fits) + 0.01f;
        auto g = layout(LayoutJob::simple(c.text, body(), wrap));
        EXPECT_EQ(row_texts(*g), c.rows) << c.text << " in " << c.fits;
        for (auto const& row : g->rows())
            EXPECT_LE(row.rect.width(), wrap) << c.text;
    }
}

TEST(TextLayout, RowsStackByLineHeight)
{
    TextFormat f = body();
    f.line_height = 22;
    auto g = layout(LayoutJob::simple("a\nb\nc", f));
    ASSERT_EQ(g->rows().size(), 3u);
    EXPECT_EQ(g->rows()[1].rect.min.y, 22);
    EXPECT_EQ(g->size().y, 66);
    // A trailing line feed leaves an empty row for the cursor.
    auto trailing = layout(LayoutJob::simple("a\n", f));
    EXPECT_EQ(trailing->rows().size(), 2u);
    EXPECT_EQ(trailing->cursor_rect(2).min.y, 22);
    // An empty text is one empty row, as high as the font's line.
    auto empty = layout(LayoutJob::simple("", f));
    EXPECT_EQ(empty->size(), (Vec2 { 0, 22 }));
}

TEST(TextLayout, MaxRowsElidesTheLastKeptRow)
{
    std::string text = "one two three four five six seven";
    float wrap = width_of("one two three") + 0.01f;
    LayoutJob job = LayoutJob::simple(text, body(), wrap);
    job.max_rows = 1;
    auto g = layout(job);
    ASSERT_EQ(g->rows().size(), 1u);
    EXPECT_TRUE(g->elided());
    std::string shown = g->text();
    EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
    EXPECT_LE(g->size().x, wrap);
    EXPECT_TRUE(std::string_view(text).starts_with(shown.substr(0, shown.size() - 3))) << shown;

    // A text that fits is left alone.
    job.max_rows = 5;
    EXPECT_FALSE(layout(job)->elided());
    // One unwrapped row: everything after the first line feed goes.
    LayoutJob lines = LayoutJob::simple("first\nsecond", body());
    lines.max_rows = 1;
    EXPECT_EQ(layout(lines)->text(), "first\u2026");
}

TEST(TextLayout, SectionsKeepTheirFormatsAndLeadingSpace)
{
    LayoutJob job;
    job.append("Hi ", 0, body());
    job.append("@Ann", 3, body(15, 600));
    auto g = layout(job);
    float plain = width_of("Hi ");
    // The mention starts after the plain text and its leading space.
    EXPECT_NEAR(g->char_rect(3).min.x, plain + 3, 1e-3);
    EXPECT_NEAR(g->size().x, plain + 3 + width_of("@Ann", body(15, 600)), 1e-3);
    EXPECT_EQ(g->glyphs()[4].section, 1);
}

TEST(TextLayout, CharacterRectsAndCursorPositions)
{
    auto g = layout(LayoutJob::simple("ab\ncd", body()));
    Rect a = g->char_rect(0), b = g->char_rect(1), c = g->char_rect(3);
    EXPECT_EQ(a.min.x, 0);
    EXPECT_NEAR(b.min.x, a.max.x, 1e-4);
    EXPECT_EQ(c.min.x, 0);
    EXPECT_EQ(c.min.y, g->rows()[1].rect.min.y);
    // Clicking the right half of a character puts the cursor after it.
    EXPECT_EQ(g->cursor_at({ a.max.x - 0.5f, 2 }), 1u);
    EXPECT_EQ(g->cursor_at({ a.min.x + 0.5f, 2 }), 0u);
    EXPECT_EQ(g->cursor_at({ 500, 2 }), 2u) << "past the end of a row stands before its line feed";
    EXPECT_EQ(g->cursor_at({ 500, 500 }), 5u);
    EXPECT_EQ(g->row_of_cursor(3), 1u);
    EXPECT_EQ(g->row_begin(1), 3u);
    EXPECT_EQ(g->row_end(0), 2u);
}

TEST(TextLayout, CharactersAboveTheBasicPlaneKeepOnePosition)
{
    // An emoji is one character: one cell, one cursor step.
    std::string text = "a\xF0\x9F\x98\x80" "b";
    auto g = layout(LayoutJob::simple(text, body()));
    EXPECT_EQ(g->char_count(), 3u);
    EXPECT_EQ(g->glyphs()[1].chr, U'\U0001F600');
    EXPECT_EQ(g->text(), text);
}

TEST(TextLayout, MissingGlyphsFallBack)
{
    auto& faces = FaceLibrary::instance();
    // An arrow with a stroke (U+219A) is not in Inter but in the fallback face.
    ASSERT_FALSE(faces.has_glyph(FaceId::InterRegular, 0x219A));
    ASSERT_TRUE(faces.has_glyph(FaceId::DejaVuSans, 0x219A));
    EXPECT_NEAR(width_of("\u219A"), faces.advance_em(FaceId::DejaVuSans, 0x219A) * 15, 1e-4);
    // A character no face has gets the replacement character's width.
    float replacement = width_of("\uFFFD");
    EXPECT_GT(replacement, 0);
    EXPECT_NEAR(width_of("\u4E2D"), replacement, 1e-4);
    // Joiners and variation selectors take no room.
    EXPECT_NEAR(width_of("a\u200Db\uFE0F"), width_of("ab"), 1e-4);
}

TEST(TextLayout, EmojiPresentationDecidesWhatIsDrawnAsColourEmoji)
{
    if (!EmojiFont::instance().available())
        GTEST_SKIP() << "no colour emoji font on this machine";
    float em = EmojiFont::instance().metrics().advance * 15;
    struct Case {
        char const* name;
        std::string text;
        size_t emoji;
    } cases[] = {
        { "above the basic plane", "\U0001F600", 1 },
        { "two in a row", "\U0001F44D\U0001F389", 2 },
        { "a digit stays text", "1", 0 },
        { "a heart with the emoji selector", "\u2764\uFE0F", 1 },
        { "a heart without it is text", "\u2764", 0 },
        { "emoji presentation by default", "\u2705", 1 },
        { "joined parts show one by one", "\U0001F468\u200D\U0001F469", 2 },
    };
    for (auto const& c : cases) {
        auto g = layout(LayoutJob::simple(c.text, body()));
        size_t emoji = 0;
        for (auto const& glyph : g->glyphs())
            emoji += glyph.advance == em ? 1 : 0;
        EXPECT_EQ(emoji, c.emoji) << c.name;
    }
}

TEST(TextLayout, AlignmentShiftsShorterRows)
{
    LayoutJob job = LayoutJob::simple("wide row\nab", body());
    job.halign = HAlign::Right;
    auto g = layout(job);
    EXPECT_NEAR(g->rows()[1].rect.max.x, g->size().x, 1e-3);
    job.halign = HAlign::Center;
    auto c = layout(job);
    EXPECT_NEAR(c->rows()[1].rect.center().x, c->size().x / 2, 1e-3);
}

TEST(GalleyCache, WarmLookupsShareOneGalleyAndColdEntriesGo)
{
    GalleyCache cache;
    auto first = cache.layout_simple("hello", body(), 200);
    auto again = cache.layout(LayoutJob::simple("hello", body(), 200));
    EXPECT_EQ(first.get(), again.get()) << "both paths share one entry";
    auto other_width = cache.layout_simple("hello", body(), 201);
    EXPECT_NE(first.get(), other_width.get());
    auto other_color = cache.layout_simple("hello", TextFormat::simple(15, 400, Color::black()), 200);
    EXPECT_NE(first.get(), other_color.get());
    EXPECT_EQ(cache.size(), 3u);
    cache.end_frame();
    cache.layout_simple("hello", body(), 200);
    cache.end_frame();
    cache.end_frame();
    // Only the entry used in the last two frames is left.
    EXPECT_EQ(cache.size(), 1u);
}

TEST(TextLayout, PaintedGlyphsComeFromTheirSectionsFaceWithOrWithoutSpecialCharacters)
{
    // Plain text keeps no per-character visuals; a fallback glyph or an
    // invisible character in it makes the galley keep them. Either way the
    // characters of a bold section are painted from the bold face, at the
    // same places: the glyph quads of the shared part agree.
    testkit::Harness h;
    auto& atlas = h.ctx().fonts();
    auto quads_of = [&](LayoutJob const& job) {
        auto g = layout(job);
        bool complete = false;
        for (int i = 0; i < 4 && !complete; ++i) {
            g->quads(atlas, 1, complete);
            h.ctx().prepare_fonts();
        }
        EXPECT_TRUE(complete);
        return g->quads(atlas, 1, complete);
    };
    auto job_with = [](std::string_view middle) {
        LayoutJob job;
        job.append("ab ", 0, body());
        job.append(std::string("WWW") + std::string(middle), 4, body(15, 700));
        return job;
    };
    auto plain = quads_of(job_with(""));
    auto bold_alone = quads_of(LayoutJob::simple("WWW", body(15, 700)));
    ASSERT_GE(plain.size(), 5u);
    // The bold glyphs match those of the bold face on its own.
    for (size_t i = 0; i < 3; ++i) {
        auto a = plain[plain.size() - 3 + i].rect;
        auto b = bold_alone[i].rect;
        EXPECT_NEAR(a.width(), b.width(), 1e-4) << i;
        EXPECT_NEAR(a.height(), b.height(), 1e-4) << i;
    }
    for (char const* middle : { "\u219A", "\u200D" }) {
        SCOPED_TRACE(middle);
        auto special = quads_of(job_with(middle));
        // Again, from the atlas as the special character left it.
        plain = quads_of(job_with(""));
        ASSERT_GE(special.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(special[i].rect, plain[i].rect) << i;
            EXPECT_EQ(special[i].uv_min, plain[i].uv_min) << i;
        }
    }
}

TEST(GalleyCache, EntriesKeptThroughChurnAreStillFound)
{
    // Thousands of entries, a changing part of them used in each frame:
    // an entry used in one of the two frames before is found again (the
    // same galley), and the count is what the rule keeps: until a frame
    // ends, what was used in it or the two frames before.
    GalleyCache cache;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back("text " + std::to_string(i));
    std::vector<Galley const*> seen(texts.size(), nullptr);
    std::vector<int> last_used(texts.size(), -10);
    for (int frame = 0; frame < 12; ++frame) {
        for (size_t i = 0; i < texts.size(); ++i) {
            // Each text is used in some frames only, in a pattern of its own.
            if ((i * 7 + static_cast<size_t>(frame)) % (2 + i % 5) != 0)
                continue;
            auto g = cache.layout_simple(texts[i], body(), 300);
            bool kept = last_used[i] >= frame - 2;
            if (kept)
                ASSERT_EQ(g.get(), seen[i]) << "text " << i << " frame " << frame;
            seen[i] = g.get();
            last_used[i] = frame;
        }
        size_t expected = 0;
        for (int used : last_used)
            expected += used >= frame - 2;
        ASSERT_EQ(cache.size(), expected) << "frame " << frame;
        cache.end_frame();
    }
}
