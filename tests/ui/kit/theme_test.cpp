/*
 * Checks the steps from a theme name to what is painted: the name gives a selector value, the
 * selector fills the context's styles, and the backdrop and gradients take their colours from it.
 * Themes are applied inside a harness frame and the results are read after it. Painting is checked
 * by noting the length of a layer's list, drawing, and looking at what was added. Tests that move
 * the process-wide selector use the palette fixture; name, density and glow mesh tests do without
 * it.
 */
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_paint.h"
#include "ui/testing/harness.h"

#include "../headless/printers.h"
#include "palette_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace ui;
using namespace ui::theme;

TEST(ThemeNames, OnlyTheFiveLowerCaseNamesAreThemes)
{
    for (auto name : { "system", "midnight", "light", "graphite", "paper" })
        EXPECT_TRUE(is_theme_name(name)) << name;
    // Near misses: wrong case, a word that is no theme, an empty name and a trailing space.
    // Matching is exact, with no trimming or case folding.
    for (auto name : { "Light", "dark", "", "midnight ", "PAPER" })
        EXPECT_FALSE(is_theme_name(name)) << name;
}

TEST(ThemeNames, SelectorFollowsTheNameOrTheSystem)
{
    struct Case {
        char const* name;
        // Empty means that the system reported no theme, which is different from reporting dark
        // even though both lead to palette 0.
        std::optional<SystemTheme> system;
        uint8_t palette;
    };
    Case const cases[] = {
        { "midnight", SystemTheme::Light, 0 },
        { "light", SystemTheme::Dark, 1 },
        { "graphite", std::nullopt, 2 },
        { "paper", SystemTheme::Dark, 3 },
        { "system", std::nullopt, 0 },
        { "system", SystemTheme::Dark, 0 },
        { "system", SystemTheme::Light, 1 },
        // Unknown and mis-cased names are treated like "system".
        { "Midnight", SystemTheme::Light, 1 },
        { "Midnight", std::nullopt, 0 },
        { "", SystemTheme::Light, 1 },
    };
    // A named theme ignores the system value: "midnight" stays 0 under a light system. The trace
    // prints -1 when there is no system value.
    for (auto const& c : cases)
        EXPECT_EQ(palette_index(c.name, c.system), c.palette) << c.name << " " << (c.system ? int(*c.system) : -1);
}

using ApplyTheme = PaletteTest;

TEST_F(ApplyTheme, SetsTheSelectorBuildsBothStylesAndAsksForAFrame)
{
    struct Case {
        char const* name;
        uint8_t palette;
        SystemTheme style;
        // Dark palettes fill a pressed widget with the accent and light ones with the soft accent,
        // so the expected colour is listed per case.
        Color pressed_fill;
    };
    // The harness's system says light, so "system" resolves to light.
    Case const cases[] = {
        { "midnight", 0, SystemTheme::Dark, PALETTES[0].accent },
        { "light", 1, SystemTheme::Light, PALETTES[1].accent_soft },
        { "graphite", 2, SystemTheme::Dark, PALETTES[2].accent },
        { "paper", 3, SystemTheme::Light, PALETTES[3].accent_soft },
        { "system", 1, SystemTheme::Light, PALETTES[1].accent_soft },
    };
    // One harness serves all cases in turn, so each theme must fully replace the styles left by
    // the one before it.
    testkit::Harness h;
    h.set_system_theme(SystemTheme::Light);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        h.frame([&](Ui& ui) { apply_theme(ui.ctx(), c.name); });
        // A delay of 0 asks for another frame at once, so that what was already drawn in the old
        // colours is repainted.
        EXPECT_EQ(h.last_output().repaint_after, 0);
        EXPECT_EQ(ACTIVE_PALETTE, c.palette);
        auto& ctx = h.ctx();
        EXPECT_EQ(ctx.theme(), c.style);
        auto const& p = PALETTES[c.palette];
        // Both style slots must hold the chosen palette. Whichever slot the context uses, the
        // colours then match the selector.
        for (auto theme : { SystemTheme::Dark, SystemTheme::Light }) {
            auto const& v = ctx.style_for(theme).visuals;
            // Follows the palette and not the slot: with paper, the style stored for dark also
            // says that it is light.
            EXPECT_EQ(v.dark_mode, p.is_dark);
            EXPECT_EQ(v.text_color(), p.text);
            EXPECT_EQ(v.active.bg_fill, c.pressed_fill);
            EXPECT_EQ(v.active.weak_bg_fill, c.pressed_fill);
            EXPECT_EQ(v.active.bg_stroke, (Stroke { 1, p.border_focus }));
            EXPECT_EQ(v.noninteractive.bg_fill, p.card);
            EXPECT_EQ(v.noninteractive.fg_stroke, (Stroke { 1, p.text_secondary }));
            EXPECT_EQ(v.inactive.bg_fill, p.control);
            EXPECT_EQ(v.hovered.bg_stroke, (Stroke { 1, p.border_strong }));
            EXPECT_EQ(v.open.bg_fill, p.control_hover);
            EXPECT_EQ(v.hovered.rounding, 12);
            EXPECT_EQ(v.window_shadow, (Shadow { { 0, 18 }, 50, 0, p.shadow }));
            EXPECT_EQ(v.popup_shadow, v.window_shadow);
            EXPECT_EQ(v.window_stroke, (Stroke { 1, p.border_strong }));
            EXPECT_EQ(v.window_rounding, 22);
            EXPECT_EQ(v.menu_rounding, 12);
            EXPECT_EQ(v.window_fill, p.surface);
            EXPECT_TRUE(v.panel_fill.is_transparent());
            EXPECT_EQ(v.selection_bg, p.focus_ring);
            EXPECT_EQ(v.selection_stroke, (Stroke { 1, p.accent_text }));
            EXPECT_EQ(v.hyperlink_color, p.accent_text);
            EXPECT_EQ(v.faint_bg_color, p.card);
            EXPECT_EQ(v.extreme_bg_color, p.surface);
            EXPECT_EQ(v.code_bg_color, p.control);
            EXPECT_EQ(v.warn_fg_color, p.warning);
            EXPECT_EQ(v.error_fg_color, p.danger);
        }
    }
}

TEST_F(ApplyTheme, SystemWithNoReportGivesMidnight)
{
    testkit::Harness h;
    // Starts from light, so finding 0 afterwards proves that apply_theme wrote the selector; the
    // fixture's own 0 would prove nothing.
    ACTIVE_PALETTE = 1;
    h.frame([&](Ui& ui) { apply_theme(ui.ctx(), "system"); });
    EXPECT_EQ(ACTIVE_PALETTE, 0);
    EXPECT_EQ(h.ctx().theme(), SystemTheme::Dark);
}

TEST_F(ApplyTheme, ATextFormatOfTheNextFrameUsesTheNewPalette)
{
    testkit::Harness h;
    h.frame([&](Ui& ui) { apply_theme(ui.ctx(), "midnight"); });
    // Read between two frames, after the theme was applied. The second pass with paper shows that
    // no format from midnight is kept.
    EXPECT_EQ(h.ctx().text_format(TextStyle::Body).color, PALETTES[0].text);
    h.frame([&](Ui& ui) { apply_theme(ui.ctx(), "paper"); });
    EXPECT_EQ(h.ctx().text_format(TextStyle::Body).color, PALETTES[3].text);
}

TEST(Density, NarrowAndBackRestoresTheWideValuesAndNothingElse)
{
    testkit::Harness h;
    auto& ctx = h.ctx();
    // Sets the wide spacing that the copies below record, so it has to run before them.
    apply_text_styles(ctx);
    // Copies, not references: apply_density changes the context's styles, and a reference would
    // compare the changed values with themselves.
    Style const wide_dark = ctx.style_for(SystemTheme::Dark);
    Style const wide_light = ctx.style_for(SystemTheme::Light);
    EXPECT_EQ(wide_dark.spacing.item_spacing, (Vec2 { 8, 5 }));
    EXPECT_EQ(wide_dark.spacing.button_padding, (Vec2 { 12, 6 }));
    EXPECT_EQ(wide_dark.spacing.interact_height, 28);

    apply_density(ctx, Density::Narrow);
    for (auto theme : { SystemTheme::Dark, SystemTheme::Light }) {
        auto const& s = ctx.style_for(theme);
        EXPECT_EQ(s.spacing.item_spacing, (Vec2 { 8, 8 }));
        EXPECT_EQ(s.spacing.button_padding, (Vec2 { 14, 10 }));
        EXPECT_EQ(s.spacing.interact_height, 40);
        EXPECT_EQ(s.spacing.indent, 18);
        EXPECT_EQ(s.spacing.menu_margin, Margin::same(8));
    }
    // Density may touch spacing but not colours, so the window fill has to survive the switch.
    EXPECT_EQ(ctx.style_for(SystemTheme::Light).visuals.window_fill, wide_light.visuals.window_fill);

    apply_density(ctx, Density::Wide);
    // Going back must restore the recorded numbers in both styles, for example an interact height
    // of 40 back to 28.
    for (auto const& [theme, wide] : { std::pair { SystemTheme::Dark, &wide_dark }, std::pair { SystemTheme::Light, &wide_light } }) {
        auto const& s = ctx.style_for(theme);
        EXPECT_EQ(s.spacing.item_spacing, wide->spacing.item_spacing);
        EXPECT_EQ(s.spacing.button_padding, wide->spacing.button_padding);
        EXPECT_EQ(s.spacing.interact_height, wide->spacing.interact_height);
    }
}

using Backdrop = PaletteTest;

namespace {

struct Painted {
    size_t rects { 0 };
    std::vector<uint32_t> mesh_vertices;
    Color first_fill;
};

// Paints in a frame of its own and looks just at the shapes added after the count was taken, so
// other contents of the layer do not disturb the result.
Painted paint_backdrop_once(testkit::Harness& h, Rect rect)
{
    Painted out;
    h.frame([&](Ui& ui) {
        auto& layer = ui.ctx().layer_shapes(ui.painter().layer());
        size_t before = layer.shapes.size();
        paint_backdrop(ui.painter(), rect);
        for (size_t i = before; i < layer.shapes.size(); ++i) {
            auto const& kind = layer.shapes[i].kind;
            if (auto const* r = std::get_if<RectShape>(&kind)) {
                // The count is compared before it is raised, so the fill is stored for the first
                // rect alone while later rects are still counted.
                if (out.rects++ == 0)
                    out.first_fill = r->fill;
            } else if (auto const* m = std::get_if<MeshShape>(&kind)) {
                out.mesh_vertices.push_back(m->vertex_count);
            }
        }
    });
    return out;
}

}

TEST_F(Backdrop, OneBackgroundAndOneMeshPerGlow)
{
    testkit::Harness h;
    Rect window = Rect::from_min_size({ 0, 0 }, { 1180, 780 });
    auto midnight = paint_backdrop_once(h, window);
    EXPECT_EQ(midnight.rects, 1u);
    EXPECT_EQ(midnight.first_fill, PALETTES[0].background);
    // A glow has one centre vertex and 12 rings of 48: 1 + 12 * 48 = 577. Midnight's three glows
    // give three such meshes.
    EXPECT_EQ(midnight.mesh_vertices, (std::vector<uint32_t> { 577, 577, 577 }));

    // Switching to paper leaves one of the three glows.
    ACTIVE_PALETTE = 3;
    auto paper = paint_backdrop_once(h, window);
    EXPECT_EQ(paper.first_fill, PALETTES[3].background);
    EXPECT_EQ(paper.mesh_vertices, (std::vector<uint32_t> { 577 }));
}

TEST(GlowMesh, RingsFadeOutAtSixTenthsOfTheRadii)
{
    Color c = Color::hex(0x1B183538);
    Mesh m = glow_mesh({ 100, 50 }, { 1100, 760 }, c);
    ASSERT_EQ(m.vertices.size(), 577u);
    // The centre is joined to ring 1 by 48 triangles, and each of the 11 gaps between rings takes
    // 2 * 48. That makes 48 + 1056 = 1104 triangles, or 3312 indices.
    EXPECT_EQ(m.indices.size(), 3u * (48 + 2 * 48 * 11));
    EXPECT_EQ(m.vertices[0].pos, (Vec2 { 100, 50 }));
    EXPECT_EQ(m.vertices[0].color, c);
    // Ring 1 at angle 0 reaches 0.05 of the x radius, ring 12 at a quarter
    // turn 0.6 of the y radius and is transparent.
    EXPECT_NEAR(m.vertices[1].pos.x, 100 + 1100 * 0.05f, 1e-3);
    // Vertex 0 is the centre and 11 full rings precede ring 12, so that ring starts at 1 + 528 =
    // 529. Twelve of its 48 steps are a quarter turn, which gives index 541.
    auto const& last_ring_quarter = m.vertices[1 + 11 * 48 + 12];
    EXPECT_NEAR(last_ring_quarter.pos.y, 50 + 760 * 0.6f, 1e-2);
    EXPECT_TRUE(last_ring_quarter.color.is_transparent());
    // Ring 6 holds the colour scaled by 0.5^1.6.
    EXPECT_EQ(m.vertices[1 + 5 * 48].color, c.scaled(std::pow(0.5f, 1.6f)));
    // An index of 577 or more would point past this mesh's vertices. ASSERT stops at the first one
    // instead of reporting thousands.
    for (auto i : m.indices)
        ASSERT_LT(i, 577u);
}

using Gradient = PaletteTest;

TEST_F(Gradient, RunsFromTopLeftToBottomRightAndSurvivesAnEmptyRect)
{
    testkit::Harness h;
    Color from = Color::hex(0x7B5CFFFF), to = Color::hex(0xA78BFFFF);
    std::vector<Vertex> vertices;
    std::vector<Vertex> empty;
    h.frame([&](Ui& ui) {
        auto& layer = ui.ctx().layer_shapes(ui.painter().layer());
        // Vertices are appended to a list shared by the layer, so each call's share is cut out
        // from the length noted before it.
        size_t first = layer.vertices.size();
        // A radius of 255 is far more than half the height of 30, so the rect becomes a pill with
        // end radius 15.
        gradient_rect(ui.painter(), Rect::from_min_size({ 10, 10 }, { 100, 30 }), 255, from, to);
        vertices.assign(layer.vertices.begin() + long(first), layer.vertices.end());
        first = layer.vertices.size();
        // A rect of zero size has a diagonal of length 0, where placing a colour along the
        // gradient could divide by zero.
        gradient_rect(ui.painter(), Rect::from_min_size({ 50, 50 }, { 0, 0 }), 12, from, to);
        empty.assign(layer.vertices.begin() + long(first), layer.vertices.end());
    });
    ASSERT_FALSE(vertices.empty());
    // The opaque vertex nearest each end carries (almost) that end's colour;
    // as a pill, no vertex lies on the rectangle's corner.
    Vertex const* lo = nullptr;
    Vertex const* hi = nullptr;
    for (auto const& v : vertices) {
        // Vertices that are not opaque are skipped, since their faded colour says nothing about
        // the gradient's ends.
        if (v.color.a != 255)
            continue;
        // x + y grows from the top left to the bottom right, from 20 to 150 for this rect, so the
        // smallest and largest sums mark the two ends.
        float s = v.pos.x + v.pos.y;
        if (!lo || s < lo->pos.x + lo->pos.y)
            lo = &v;
        if (!hi || s > hi->pos.x + hi->pos.y)
            hi = &v;
        // A square corner would put a vertex at distance 0. The pill's arc stays about 15 * (1.414
        // - 1) = 6.2 from the corner, well over the limit of 3.
        EXPECT_GT(std::hypot(v.pos.x - 10, v.pos.y - 10), 3.0f);
    }
    ASSERT_TRUE(lo && hi);
    // Red runs from 123 to 167, a span of 44, so a tolerance of 12 allows for the rounded ends and
    // still tells one end from the other.
    EXPECT_NEAR(lo->color.r, from.r, 12);
    EXPECT_NEAR(hi->color.r, to.r, 12);
    for (auto const& v : empty) {
        // No vertices at all is accepted for the empty rect; those that are added must have finite
        // positions, not NaN or infinity.
        EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
        EXPECT_LE(v.color.a, 255);
    }
}

TEST_F(Gradient, OwnBubbleFillIsTheMidpointOfTheBubbleGradient)
{
    // Relies on the fixture having selected midnight. The fixed value is then backed by light,
    // where the midpoint is worked out from the palette.
    EXPECT_EQ(own_bubble_fill(), Color::hex(0x453A98FF));
    ACTIVE_PALETTE = 1;
    EXPECT_EQ(own_bubble_fill(), Color::lerp(PALETTES[1].bubble_own_start, PALETTES[1].bubble_own_end, 0.5f));
}
