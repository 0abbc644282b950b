/*
 * Checks that install_fonts fills the text styles, spacing and scroll bar settings of both the
 * dark and the light style, and that a weight or a character missing from Inter leads to the right
 * font face. The install test depends on its order: the styles are spoiled and the palette is
 * chosen first, then the fonts are installed, and a theme applied afterwards must leave sizes and
 * spacing alone. The face tests query the face functions directly or compare a measured width with
 * the face's own advance.
 */
#include "ui/core/text/font_faces.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"
#include "ui/testing/harness.h"

#include "../headless/printers.h"
#include "palette_fixture.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::theme;

using Fonts = PaletteTest;

// Both styles end up with the same sizes and spacing, and also with the colours of the one chosen
// palette, so here even the dark style has a light window fill.
TEST_F(Fonts, InstallWritesTheStylesSpacingAndScrollBarsIntoBothThemes)
{
    testkit::Harness h;
    auto& ctx = h.ctx();
    // Start from something else in both styles to see every field written.
    for (auto theme : { SystemTheme::Dark, SystemTheme::Light }) {
        auto& s = ctx.style_for(theme);
        s.text_styles[0] = { 30, FontFamily::Monospace };
        s.spacing.indent = 3;
        s.spacing.menu_margin = Margin::same(1);
        s.spacing.scroll.floating = false;
        s.spacing.scroll.bar_width = 12;
        s.spacing.scroll.active_handle_opacity = 0.1f;
        s.spacing.item_spacing = { 1, 1 };
        s.selectable_labels = true;
    }
    // Has to be set before the install, which takes the colours from the palette this index
    // selects.
    ACTIVE_PALETTE = 1;
    install_fonts(ctx);

    struct Case {
        TextStyle style;
        float size;
        FontFamily family;
    };
    Case const cases[] = {
        { TextStyle::Heading, 18, FontFamily::Proportional },
        { TextStyle::Body, 15, FontFamily::Proportional },
        { TextStyle::Button, 14, FontFamily::Proportional },
        { TextStyle::Small, 12, FontFamily::Proportional },
        { TextStyle::Monospace, 13, FontFamily::Monospace },
    };
    for (auto theme : { SystemTheme::Dark, SystemTheme::Light }) {
        auto const& s = ctx.style_for(theme);
        for (auto const& c : cases) {
            EXPECT_EQ(s.text_style(c.style).size, c.size);
            EXPECT_EQ(s.text_style(c.style).family, c.family);
        }
        EXPECT_EQ(s.spacing.item_spacing, (Vec2 { 8, 5 }));
        EXPECT_EQ(s.spacing.button_padding, (Vec2 { 12, 6 }));
        EXPECT_EQ(s.spacing.interact_height, 28);
        EXPECT_EQ(s.spacing.menu_margin, Margin::same(8));
        EXPECT_EQ(s.spacing.indent, 18);
        auto const& bar = s.spacing.scroll;
        EXPECT_TRUE(bar.floating);
        EXPECT_EQ(bar.bar_width, 7);
        EXPECT_EQ(bar.handle_min_length, 24);
        EXPECT_EQ(bar.bar_inner_margin, 2);
        EXPECT_EQ(bar.bar_outer_margin, 0);
        EXPECT_EQ(bar.floating_width, 5);
        // The floating bar lies over the content and reserves no room beside it.
        EXPECT_EQ(bar.floating_allocated_width, 0);
        EXPECT_TRUE(bar.foreground_color);
        // Dormant bars are fully transparent. Opacity rises from dormant to active to interacting:
        // 0, 0.4, 0.7 for the background and 0, 0.6, 1 for the handle.
        EXPECT_EQ(bar.dormant_background_opacity, 0);
        EXPECT_FLOAT_EQ(bar.active_background_opacity, 0.4f);
        EXPECT_FLOAT_EQ(bar.interact_background_opacity, 0.7f);
        EXPECT_EQ(bar.dormant_handle_opacity, 0);
        EXPECT_FLOAT_EQ(bar.active_handle_opacity, 0.6f);
        EXPECT_EQ(bar.interact_handle_opacity, 1.0f);
        EXPECT_FALSE(s.selectable_labels);
        // The visuals came along, from the light palette chosen.
        EXPECT_EQ(s.visuals.window_fill, PALETTES[1].surface);
    }
    // The install also switches the context to the theme that fits the palette.
    EXPECT_EQ(ctx.theme(), SystemTheme::Light);

    // A later theme replaces the colours only.
    apply_theme(ctx, "midnight");
    // Read through the style now in use, not through a named theme, since the new palette may have
    // switched it.
    EXPECT_EQ(ctx.style().spacing.menu_margin, Margin::same(8));
    EXPECT_EQ(ctx.style().text_style(TextStyle::Heading).size, 18);
    // Asking for another weight keeps the size of the text style.
    EXPECT_EQ(ctx.text_format(TextStyle::Small, weight::bold).size, 12);
}

// Weight and slant select a separate face, so each of the five weights needs an upright and an
// italic one.
TEST(FontWeights, EachWeightIsSetInItsOwnInterFace)
{
    struct Case {
        uint16_t weight;
        FaceId upright;
        FaceId italic;
    };
    Case const cases[] = {
        { weight::regular, FaceId::InterRegular, FaceId::InterItalic },
        { weight::medium, FaceId::InterMedium, FaceId::InterMediumItalic },
        { weight::semibold, FaceId::InterSemiBold, FaceId::InterSemiBoldItalic },
        { weight::bold, FaceId::InterBold, FaceId::InterBoldItalic },
        { weight::extra_bold, FaceId::InterExtraBold, FaceId::InterExtraBoldItalic },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(face_for(FontFamily::Proportional, c.weight, false), c.upright) << c.weight;
        EXPECT_EQ(face_for(FontFamily::Proportional, c.weight, true), c.italic) << c.weight;
        // Only the upright faces are checked for having data; the italic ones are compared by id
        // alone.
        EXPECT_FALSE(face_bytes(c.upright).empty());
    }
    // The monospace family does not use Inter.
    EXPECT_EQ(face_for(FontFamily::Monospace, weight::regular, false), FaceId::DejaVuSansMono);
}

TEST(FontFallback, ACharacterInterLacksIsMeasuredFromTheFallbackFace)
{
    testkit::Harness h;
    auto& faces = FaceLibrary::instance();
    // Braille patterns are in the fallback face, not in Inter.
    char32_t const braille = 0x2801;
    // Both conditions must hold first: if Inter had the character, the width below would say
    // nothing about the fallback.
    ASSERT_FALSE(faces.has_glyph(FaceId::InterRegular, braille));
    ASSERT_TRUE(faces.has_glyph(fallback_face(FaceId::InterRegular), braille));
    auto format = h.ctx().text_format(TextStyle::Body);
    float width = h.ctx().text_width("\u2801", format);
    // The advance is given in ems and has to be multiplied by the size: 0.6 em at size 15 would be
    // 9.
    EXPECT_NEAR(width, faces.advance_em(fallback_face(FaceId::InterRegular), braille) * format.size, 0.5f);
    // Two widths of zero would pass the comparison above, so zero is ruled out here.
    EXPECT_GT(width, 0);
    // Latin text stays in Inter.
    EXPECT_NEAR(h.ctx().text_width("A", format), faces.advance_em(FaceId::InterRegular, U'A') * format.size, 0.5f);
}
