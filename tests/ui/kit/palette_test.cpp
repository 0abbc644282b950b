/*
 * Compares the palette tables with colours typed in by hand and checks how the selector picks a
 * table. Samples and PALETTES are walked with one index, so the order of the rows is itself under
 * test; single values then cover glows, a few late colour fields and the avatar colours. The last
 * test writes the process-wide selector and restores it by hand, because these tests run without
 * the palette fixture.
 */
#include "ui/kit/palette.h"

#include "../headless/printers.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::theme;

namespace {

// A sample of every palette, typed in from the design table independently
// of the data: opaque, translucent and alpha-heavy fields of each kind.
struct Sample {
    // Labels failures through SCOPED_TRACE; it is not compared with anything in the palette.
    char const* theme;
    Color accent_start;
    Color background;
    Color card;
    Color control_hover;
    Color text_muted;
    Color border_focus;
    Color accent_soft;
    Color field;
    Color bar;
    Color bubble_own_link;
    Color shadow;
    // Holds the number of glows alone; their centres, radii and colours are spot-checked in a
    // separate test.
    size_t glows;
    bool is_dark;
};

// Row i is checked against PALETTES[i], so the rows follow the selector values: 0 midnight, 1
// light, 2 graphite, 3 paper. Moving a row breaks the match even when its colours are right.
Sample const samples[] = {
    { "midnight", Color::hex(0x7B5CFFFF), Color::hex(0x0A0918FF), Color::hex(0x09090909), Color::hex(0x17171717),
        Color::hex(0x8C88A9FF), Color::hex(0x7C6CF0FF), Color::hex(0x14112729), Color::hex(0x00000038),
        Color::hex(0x0706108C), Color::hex(0xA29BFEFF), Color::hex(0x00000073), 3, true },
    { "light", Color::hex(0x6C5CE7FF), Color::hex(0xF3F3F9FF), Color::hex(0xC7C7C7C7), Color::hex(0x03030817),
        Color::hex(0x68657DFF), Color::hex(0x6C5CE7FF), Color::hex(0x0E0C1E21), Color::hex(0x0202050D),
        Color::hex(0xB8B8B8B8), Color::hex(0xFFFFFFFF), Color::hex(0x06050F29), 2, false },
    { "graphite", Color::hex(0x3B7BE8FF), Color::hex(0x111215FF), Color::hex(0x09090909), Color::hex(0x18181818),
        Color::hex(0x8D9097FF), Color::hex(0x4F8EF7FF), Color::hex(0x0D172829), Color::hex(0x00000038),
        Color::hex(0x0B0B0D9E), Color::hex(0x8AB4FFFF), Color::hex(0x00000073), 2, true },
    { "paper", Color::hex(0xB0502AFF), Color::hex(0xF6F1E7FF), Color::hex(0xCCCAC6CC), Color::hex(0x0907021A),
        Color::hex(0x6E6659FF), Color::hex(0xB8562CFF), Color::hex(0x180B0621), Color::hex(0x0504010E),
        Color::hex(0xC3C0B9C7), Color::hex(0xFFFFFFFF), Color::hex(0x0F0A0429), 1, false },
};

}

TEST(Palette, EachThemeHoldsItsColoursInSelectorOrder)
{
    for (size_t i = 0; i < std::size(samples); ++i) {
        auto const& s = samples[i];
        auto const& p = PALETTES[i];
        SCOPED_TRACE(s.theme);
        EXPECT_EQ(p.accent_start, s.accent_start);
        EXPECT_EQ(p.background, s.background);
        EXPECT_EQ(p.card, s.card);
        EXPECT_EQ(p.control_hover, s.control_hover);
        EXPECT_EQ(p.text_muted, s.text_muted);
        EXPECT_EQ(p.border_focus, s.border_focus);
        EXPECT_EQ(p.accent_soft, s.accent_soft);
        EXPECT_EQ(p.field, s.field);
        EXPECT_EQ(p.bar, s.bar);
        EXPECT_EQ(p.bubble_own_link, s.bubble_own_link);
        EXPECT_EQ(p.shadow, s.shadow);
        EXPECT_EQ(p.glows.size(), s.glows);
        EXPECT_EQ(p.is_dark, s.is_dark);
    }
}

TEST(Palette, GlowsAndEdgesOfTheTables)
{
    // The first and last glow of the richest and the only glow of the
    // plainest theme, with centres outside the window.
    auto const& m = PALETTES[0].glows;
    EXPECT_FLOAT_EQ(m[0].center_x, 0.12f);
    EXPECT_FLOAT_EQ(m[0].center_y, -0.12f);
    EXPECT_FLOAT_EQ(m[0].radius_x, 1100);
    EXPECT_EQ(m[0].color, Color::hex(0x1B183538));
    // Index 2 is the last glow because midnight has three, a count the samples test pins.
    EXPECT_FLOAT_EQ(m[2].center_y, 1.2f);
    EXPECT_FLOAT_EQ(m[2].radius_y, 900);
    EXPECT_EQ(m[2].color, Color::hex(0x0D0B181A));
    auto const& g = PALETTES[2].glows;
    EXPECT_FLOAT_EQ(g[1].center_y, 1.1f);
    EXPECT_EQ(g[1].color, Color::hex(0x09090909));
    auto const& p = PALETTES[3].glows;
    EXPECT_FLOAT_EQ(p[0].center_x, 0.1f);
    EXPECT_FLOAT_EQ(p[0].radius_x, 1000);
    EXPECT_EQ(p[0].color, Color::hex(0x22180E29));

    // The last colour field sits right before the flag in every palette.
    EXPECT_EQ(PALETTES[1].bubble_own_mention, Color::hex(0x33333333));
    EXPECT_EQ(PALETTES[3].offline, Color::hex(0xCBBFA9FF));
    EXPECT_EQ(PALETTES[2].warning_soft, Color::hex(0x231B0524));

    EXPECT_EQ(AVATAR_COLOURS[0], Color::hex(0x7858FBFF));
    EXPECT_EQ(AVATAR_COLOURS[6], Color::hex(0xF6B93BFF));
    EXPECT_EQ(AVATAR_COLOURS[9], Color::hex(0x20BF6BFF));
}

TEST(Palette, TheSelectorIsMaskedToFourPalettes)
{
    // The checks below are EXPECT, not ASSERT: a failing one lets the test run on, so the line
    // that restores this value is still reached and later tests see the selector they expect.
    uint8_t const saved = ACTIVE_PALETTE;
    ACTIVE_PALETTE = 3;
    EXPECT_EQ(&active_palette(), &PALETTES[3]);
    // The mask keeps the two low bits: 6 is binary 110, and 110 & 011 gives 010, so palette 2 is
    // chosen instead of reading past the four tables.
    ACTIVE_PALETTE = 6;
    EXPECT_EQ(&active_palette(), &PALETTES[2]);
    ACTIVE_PALETTE = saved;
}
