#include "ui/core/text/galley.h"
#include "ui/core/text/galley_cache.h"
#include "ui/testing/harness.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>

using namespace ui;

namespace {

constexpr float unwrapped = std::numeric_limits<float>::infinity();

TextFormat body(float size = 15, uint16_t weight = 400)
{
    return TextFormat::simple(size, weight, Color::white());
}

// Everything a galley offers its users: rows, glyphs, size, text and what
// it paints.
void expect_same(Galley const& rewrapped, Galley const& fresh, testkit::Harness& h)
{
    EXPECT_EQ(rewrapped.rect(), fresh.rect());
    EXPECT_EQ(rewrapped.elided(), fresh.elided());
    EXPECT_EQ(rewrapped.char_count(), fresh.char_count());
    EXPECT_EQ(rewrapped.text(), fresh.text());
    EXPECT_EQ(rewrapped.job(), fresh.job());
    ASSERT_EQ(rewrapped.rows().size(), fresh.rows().size());
    for (size_t i = 0; i < fresh.rows().size(); ++i) {
        auto const& a = rewrapped.rows()[i];
        auto const& b = fresh.rows()[i];
        EXPECT_EQ(a.rect, b.rect) << "row " << i;
        EXPECT_EQ(a.baseline, b.baseline) << "row " << i;
        EXPECT_EQ(a.glyph_begin, b.glyph_begin) << "row " << i;
        EXPECT_EQ(a.glyph_end, b.glyph_end) << "row " << i;
        EXPECT_EQ(a.ends_with_newline, b.ends_with_newline) << "row " << i;
    }
    ASSERT_EQ(rewrapped.glyphs().size(), fresh.glyphs().size());
    for (size_t i = 0; i < fresh.glyphs().size(); ++i) {
        auto const& a = rewrapped.glyphs()[i];
        auto const& b = fresh.glyphs()[i];
        EXPECT_EQ(a.chr, b.chr) << "glyph " << i;
        EXPECT_EQ(a.x, b.x) << "glyph " << i;
        EXPECT_EQ(a.advance, b.advance) << "glyph " << i;
        EXPECT_EQ(a.row, b.row) << "glyph " << i;
        EXPECT_EQ(a.section, b.section) << "glyph " << i;
    }
    // The glyphs stand where the rows say (also after alignment moved the
    // rows): a row ending in a visible character ends where it does.
    for (auto const& row : fresh.rows()) {
        if (row.glyph_end == row.glyph_begin)
            continue;
        auto const& last = fresh.glyphs()[row.glyph_end - 1];
        if (last.chr == ' ' || last.chr == '\n' || last.chr == '\t')
            continue;
        EXPECT_NEAR(row.rect.max.x, last.x + last.advance, 1e-3) << "row ending at " << row.glyph_end;
    }
    // Painting: the same quads from the same atlas glyphs, the same emoji.
    auto& atlas = h.ctx().fonts();
    bool complete = false;
    for (int i = 0; i < 4 && !complete; ++i) {
        rewrapped.quads(atlas, 1, complete);
        fresh.quads(atlas, 1, complete);
        h.ctx().prepare_fonts();
    }
    auto const& qa = rewrapped.quads(atlas, 1, complete);
    auto const& qb = fresh.quads(atlas, 1, complete);
    ASSERT_EQ(qa.size(), qb.size());
    for (size_t i = 0; i < qb.size(); ++i) {
        EXPECT_EQ(qa[i].rect, qb[i].rect) << "quad " << i;
        EXPECT_EQ(qa[i].uv_min, qb[i].uv_min) << "quad " << i;
    }
    ASSERT_EQ(rewrapped.emoji_quads().size(), fresh.emoji_quads().size());
    for (size_t i = 0; i < fresh.emoji_quads().size(); ++i) {
        EXPECT_EQ(rewrapped.emoji_quads()[i].rect, fresh.emoji_quads()[i].rect) << "emoji " << i;
        EXPECT_EQ(rewrapped.emoji_quads()[i].chr, fresh.emoji_quads()[i].chr) << "emoji " << i;
    }
}

}

TEST(GalleyCache, TextAtANewWidthIsWrappedFromItsMeasureAsIfLaidOutAnew)
{
    // A text laid out once and then asked for at another width (or row
    // limit, or alignment) is wrapped from the first galley's measured
    // characters; the result must be the galley a layout from the text
    // itself makes, down to every position and painted quad.
    testkit::Harness h;
    LayoutJob sections;
    sections.append("Bold start ", 0, body(15, 700));
    sections.append("small words after a leading space", 6, body(11));
    sections.append(" and a larger tail that wraps", 3, body(19));
    LayoutJob unformatted;
    unformatted.text = "a job without sections wraps in the default format";
    struct Case {
        char const* name;
        LayoutJob job;
    };
    std::vector<Case> cases {
        { "plain", LayoutJob::simple("the meeting moved to Thursday afternoon please bring slides and coffee", body()) },
        { "sections", sections },
        { "leading spaces", LayoutJob::simple("    indented  text with  double spaces   ", body()) },
        { "emoji", LayoutJob::simple("smile \U0001F600 and \u263A\uFE0F then \U0001F44D\U0001F3FD done", body()) },
        { "fallback glyphs", LayoutJob::simple("arrows \u219A\u219B and \U0001D49C script \uFFFF end", body()) },
        { "invisible", LayoutJob::simple("joined\u200Dword soft\u00ADhyphen zero\u200Bwidth", body()) },
        { "line feeds", LayoutJob::simple("one\ntwo three four five six\n\nseven\n", body()) },
        { "tabs", LayoutJob::simple("a\tb\tc words\tafter tabs", body()) },
        { "long word", LayoutJob::simple("short Pneumonoultramicroscopicsilicovolcanoconiosis end", body()) },
        { "letter spacing", LayoutJob::simple("spaced out letters here", [] { auto f = body(); f.letter_spacing = 1.5f; return f; }()) },
        { "no sections", unformatted },
        { "empty", LayoutJob::simple("", body()) },
    };
    struct Change {
        char const* name;
        std::function<void(LayoutJob&)> first;
        std::function<void(LayoutJob&)> second;
    };
    std::vector<Change> changes {
        { "wide to narrow", [](LayoutJob& j) { j.wrap_width = 400; }, [](LayoutJob& j) { j.wrap_width = 90; } },
        { "narrow to wide", [](LayoutJob& j) { j.wrap_width = 60; }, [](LayoutJob& j) { j.wrap_width = 300; } },
        { "unwrapped to wrapped", [](LayoutJob& j) { j.wrap_width = unwrapped; }, [](LayoutJob& j) { j.wrap_width = 75; } },
        { "elided to whole", [](LayoutJob& j) { j.wrap_width = 80; j.max_rows = 1; }, [](LayoutJob& j) { j.wrap_width = 120; } },
        { "whole to elided", [](LayoutJob& j) { j.wrap_width = 120; }, [](LayoutJob& j) { j.wrap_width = 100; j.max_rows = 2; } },
        { "no rows", [](LayoutJob& j) { j.wrap_width = 120; }, [](LayoutJob& j) { j.max_rows = 0; } },
        { "centred", [](LayoutJob& j) { j.wrap_width = 200; }, [](LayoutJob& j) { j.wrap_width = 110; j.halign = HAlign::Center; } },
        { "right, anywhere", [](LayoutJob& j) { j.wrap_width = 200; }, [](LayoutJob& j) {
            j.wrap_width = 70;
            j.halign = HAlign::Right;
            j.break_anywhere = true;
        } },
    };
    for (auto const& c : cases) {
        for (auto const& change : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + change.name);
            GalleyCache cache;
            LayoutJob first = c.job;
            change.first(first);
            LayoutJob second = c.job;
            change.second(second);
            auto earlier = cache.layout(first);
            auto rewrapped = cache.layout(second);
            // The second galley really took the first one's measure.
            ASSERT_NE(rewrapped.get(), earlier.get());
            EXPECT_EQ(rewrapped->measure(), earlier->measure());
            expect_same(*rewrapped, *layout(second), h);
        }
    }
}

TEST(GalleyCache, OnlyTheSameTextAndSectionsShareAMeasure)
{
    // The same characters in another format, with another leading space or
    // cut into other sections measure differently: each gets its own.
    testkit::Harness h;
    auto two_sections = [](uint32_t cut, float lead, TextFormat second) {
        LayoutJob job;
        job.wrap_width = 120;
        std::string_view text = "first half and the second half";
        job.append(text.substr(0, cut), 0, body());
        job.append(text.substr(cut), lead, second);
        return job;
    };
    std::vector<LayoutJob> jobs {
        two_sections(10, 0, body()),
        two_sections(10, 0, body(19)),
        two_sections(10, 0, body(15, 700)),
        two_sections(10, 8, body()),
        two_sections(16, 0, body()),
    };
    GalleyCache cache;
    std::vector<std::shared_ptr<Galley const>> galleys;
    for (auto const& job : jobs)
        galleys.push_back(cache.layout(job));
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(galleys[i]->measure(), galleys[j]->measure()) << j;
        expect_same(*galleys[i], *layout(jobs[i]), h);
    }
}

TEST(GalleyCache, AMeasureGoesWithTheLastGalleyOfItsText)
{
    // A measure is shared while some galley of its text is cached, and made
    // anew once they have all gone (it is not kept for ever).
    GalleyCache cache;
    std::weak_ptr<TextMeasure const> measure = cache.layout_simple("some text to measure", body(), 100)->measure();
    cache.end_frame();
    EXPECT_EQ(cache.layout_simple("some text to measure", body(), 90)->measure(), measure.lock());
    for (int i = 0; i < 3; ++i)
        cache.end_frame();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(measure.expired());
}

TEST(GalleyCache, ACachedGalleyThatLeavesIsReusedForTheNextJob)
{
    // A window being resized: every text at a new width in every frame. The
    // galleys that leave the cache come back for the next frames' jobs, and
    // a reused galley is the galley a fresh layout makes (elided, aligned
    // and painted ones included).
    testkit::Harness h;
    std::vector<LayoutJob> jobs;
    jobs.push_back(LayoutJob::simple("a short one", body()));
    jobs.push_back(LayoutJob::simple("a longer text that wraps over several rows at most widths here", body(19)));
    LayoutJob elided = LayoutJob::simple("one\ntwo three four five six\n\nseven\n", body());
    elided.max_rows = 2;
    jobs.push_back(elided);
    LayoutJob centred = LayoutJob::simple("centred words in a narrow column", body(11, 700));
    centred.halign = HAlign::Center;
    jobs.push_back(centred);
    GalleyCache cache;
    std::set<Galley const*> made;
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        bool complete = true;
        for (auto job : jobs) {
            job.wrap_width = 200.0f - static_cast<float>(frame);
            auto galley = cache.layout(job);
            // Painting fills the galley's quads, which a reuse must not keep.
            galley->quads(h.ctx().fonts(), 1, complete);
            if (frame >= 4)
                EXPECT_TRUE(made.contains(galley.get())) << "a new galley in a frame that had dropped ones";
            made.insert(galley.get());
            expect_same(*galley, *layout(job), h);
        }
        auto simple = cache.layout_simple("simple texts come from the pool too", body(), 150.0f - static_cast<float>(frame));
        if (frame >= 4)
            EXPECT_TRUE(made.contains(simple.get()));
        made.insert(simple.get());
        expect_same(*simple, *layout(LayoutJob::simple("simple texts come from the pool too", body(), 150.0f - static_cast<float>(frame))), h);
        simple.reset();
        cache.end_frame();
    }
    // Two frames' galleys stay cached; those of one more frame wait in the
    // pool.
    EXPECT_EQ(made.size(), 3 * (jobs.size() + 1));
    EXPECT_EQ(cache.size(), 2 * (jobs.size() + 1));
    EXPECT_EQ(cache.pooled(), jobs.size() + 1);
}

TEST(GalleyCache, AGalleyHeldOutsideIsNeverReusedAndKeepsItsMeasure)
{
    testkit::Harness h;
    GalleyCache cache;
    auto held = cache.layout_simple("a galley a painter still holds", body(), 120);
    std::weak_ptr<TextMeasure const> measure = held->measure();
    for (int frame = 0; frame < 5; ++frame) {
        cache.end_frame();
        // Other galleys come and go meanwhile.
        cache.layout_simple("another text " + std::to_string(frame), body(), 120);
    }
    expect_same(*held, *layout(LayoutJob::simple("a galley a painter still holds", body(), 120)), h);
    EXPECT_FALSE(measure.expired());
    // Once its last holder lets go, its measure goes at the next frame's end.
    held.reset();
    cache.end_frame();
    EXPECT_TRUE(measure.expired());
}
