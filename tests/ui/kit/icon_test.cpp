/*
 * Follows the icons from their embedded SVG text through rasterising and the texture cache to the
 * painted shapes, then checks the icon buttons and the arc point helpers. The order of the
 * enumeration must match that of the embedded documents. Icon::Brand has no document and is
 * painted from shapes, so svg_icons() leaves it out. paint_icon turns a rectangle and the
 * display's scale into a pixel size, keeps the picture under a key made of name and size, and
 * tints the white strokes. The button tests draw once to learn the rectangle, then put the pointer
 * there and draw again.
 */
#include "ui/core/image/image_decode.h"
#include "ui/core/texture_cache.h"
#include "ui/kit/arc_points.h"
#include "ui/kit/icon.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/testing/harness.h"
#include "ui/testing/recorder.h"

#include "../headless/printers.h"
#include "palette_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace ui;
using namespace ui::icons;
using ui::testkit::record;
using ui::testkit::Recorded;

namespace {

// Walks the enumeration by number, which relies on its values running from 0 to icon_count - 1
// without gaps.
std::vector<Icon> svg_icons()
{
    std::vector<Icon> out;
    for (int i = 0; i < icon_count; ++i) {
        if (static_cast<Icon>(i) != Icon::Brand)
            out.push_back(static_cast<Icon>(i));
    }
    return out;
}

// Gives the first rectangle that carries a texture, which tells an icon's picture from plain
// fills, or null if there is none. The pointer leads into r.rects, so it holds only until that
// recording is replaced.
RectShape const* textured(Recorded const& r)
{
    for (auto const& s : r.rects) {
        if (!s.texture.is_none())
            return &s;
    }
    return nullptr;
}

}

TEST(IconSet, EveryIconHasItsNameAndAWellFormedDocument)
{
    EXPECT_EQ(svg_icons().size(), 45u);
    EXPECT_EQ(svg_name(Icon::Menu), "menu");
    EXPECT_EQ(svg_name(Icon::PhoneOff), "phone_off");
    EXPECT_EQ(svg_name(Icon::Tasks), "tasks");
    EXPECT_EQ(svg_name(Icon::Kick), "kick");
    // Brand answers with an empty name and no bytes, so a caller can ask for any icon without a
    // special case.
    EXPECT_EQ(svg_name(Icon::Brand), "");
    EXPECT_TRUE(svg_text(Icon::Brand).empty());
    // 45 SVG icons and Brand make 46 values, so 45 is the last byte that names an icon and 46 the
    // first that does not.
    EXPECT_EQ(icon_from_byte(45), Icon::Kick);
    EXPECT_EQ(icon_from_byte(no_icon), std::nullopt);
    EXPECT_EQ(icon_from_byte(46), std::nullopt);

    for (auto icon : svg_icons()) {
        auto bytes = svg_text(icon);
        std::string text(bytes.begin(), bytes.end());
        SCOPED_TRACE(std::string(svg_name(icon)));
        // The embedded document is the asset of the same name, so the order
        // of the embedding matches the enumeration.
        EXPECT_NE(text.find("<!-- "), 0u);
        // The tint depends on white strokes without a fill, and the common 24 × 24 view box gives
        // all icons the same scale and stroke width.
        for (auto attribute : { R"(xmlns="http://www.w3.org/2000/svg")", R"(width="24")", R"(height="24")",
                 R"(viewBox="0 0 24 24")", R"(fill="none")", R"(stroke="white")", R"(stroke-width="2")",
                 R"(stroke-linecap="round")", R"(stroke-linejoin="round")" })
            EXPECT_NE(text.find(attribute), std::string::npos) << attribute;
    }
}

// Compares each embedded document with its file, byte for byte, so the source tree named at
// compile time must be present when the test runs. If the embedding were shifted by one, a name
// would meet its neighbour's document and fail here.
TEST(IconSet, TheEmbeddedOrderMatchesTheAssetFiles)
{
    for (auto icon : svg_icons()) {
        std::string path = std::string(MORAVINE_SOURCE_DIR) + "/assets/icons/" + std::string(svg_name(icon)) + ".svg";
        // Binary mode keeps line endings as they are on every platform; translated ones would
        // break the comparison.
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        std::string file;
        char buffer[4096];
        // Only the n bytes really read are appended, which matters for the last, short block; a
        // read of 0 ends the loop.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            file.append(buffer, n);
        std::fclose(f);
        auto bytes = svg_text(icon);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), file) << path;
    }
}

// The sizes start at 8, the smallest that raster_size gives for a tiny rectangle.
TEST(IconSet, EveryIconRasterisesToWhiteStrokesAtItsSize)
{
    for (int pixels : { 8, 15, 24, 36 }) {
        for (auto icon : svg_icons()) {
            SCOPED_TRACE(std::string(svg_name(icon)) + " at " + std::to_string(pixels));
            auto bytes = svg_text(icon);
            auto image = rasterize_svg({ bytes.data(), bytes.size() }, pixels, pixels);
            ASSERT_TRUE(image) << image.error();
            ASSERT_EQ(image->width, pixels);
            ASSERT_EQ(image->height, pixels);
            int covered = 0;
            bool all_white = true;
            // Four bytes to a pixel, alpha last. Fully transparent pixels are skipped, because
            // their colour is not visible.
            for (size_t i = 0; i < image->rgba.size(); i += 4) {
                if (image->rgba[i + 3] == 0)
                    continue;
                ++covered;
                // The colour must not be multiplied by alpha: a half-covered edge pixel still has
                // to be near 255, where a multiplied one would be about 128. The limit of 250
                // leaves a little room for rounding.
                all_white = all_white && image->rgba[i] >= 250 && image->rgba[i + 1] >= 250 && image->rgba[i + 2] >= 250;
            }
            // Something is drawn, white so that the tint colours it, and
            // it is a line picture rather than a filled square.
            EXPECT_GT(covered, 0);
            // Whole-number arithmetic: at 8 pixels the limit is 64 * 9 / 10 = 57, so at most 56
            // may be covered.
            EXPECT_LT(covered, pixels * pixels * 9 / 10);
            EXPECT_TRUE(all_white);
        }
    }
}

// The raster size is the longer side times the display's scale, but at least 8. The 4 × 4
// rectangle comes to 6 on this display and is raised.
TEST(PaintIcon, RasterisesOncePerNameAndPixelSize)
{
    // "send" painted 16 wide on a 1.5 display is rasterised at 24 pixels.
    testkit::Harness h({ 400, 300 }, 1.5f);
    auto& textures = h.ctx().textures();
    Rect send_rect = Rect::from_min_size({ 10, 10 }, { 16, 16 });
    Rect tiny = Rect::from_min_size({ 40, 10 }, { 4, 4 });
    Rect wide = Rect::from_min_size({ 60, 10 }, { 30, 12 });
    Color tint = Color::hex(0x8C88A9FF);
    Recorded painted;
    h.frame([&](Ui& ui) {
        painted = record(ui, [&] {
            paint_icon(ui.painter(), send_rect, Icon::Send, tint);
            paint_icon(ui.painter(), tiny, Icon::X, tint);
            paint_icon(ui.painter(), wide, Icon::X, tint);
        });
    });
    EXPECT_EQ(texture_key(Icon::Send, 24), "bytes://icon-send-24.svg");
    auto send = textures.find("bytes://icon-send-24.svg", PixelSize { 24, 24 });
    ASSERT_TRUE(send && send->is_ready());
    EXPECT_EQ(send->width, 24);
    // A 4 × 4 rectangle still gets 8 pixels; 30 × 12 on 1.5 gets 45.
    auto x8 = textures.find("bytes://icon-x-8.svg", PixelSize { 8, 8 });
    ASSERT_TRUE(x8 && x8->is_ready());
    EXPECT_EQ(x8->width, 8);
    auto x45 = textures.find("bytes://icon-x-45.svg", PixelSize { 45, 45 });
    ASSERT_TRUE(x45 && x45->is_ready());

    // Each is one textured rectangle over the whole rectangle, tinted; the
    // wide one stretches the square texture.
    ASSERT_EQ(painted.rects.size(), 3u);
    EXPECT_EQ(painted.rects[0].rect, send_rect);
    EXPECT_EQ(painted.rects[0].texture, send->texture);
    EXPECT_EQ(painted.rects[0].fill, tint);
    EXPECT_EQ(painted.rects[0].uv, (Rect { { 0, 0 }, { 1, 1 } }));
    EXPECT_EQ(painted.rects[2].rect, wide);
    EXPECT_EQ(painted.rects[2].texture, x45->texture);

    // Painting again reuses the textures.
    size_t count = textures.texture_count();
    h.frame([&](Ui& ui) { paint_icon(ui.painter(), send_rect, Icon::Send, tint); });
    // Had the same name and size been rasterised into a new texture, the count would have gone up.
    EXPECT_EQ(textures.texture_count(), count);
    EXPECT_EQ(raster_size(16, 16, 1.0f), 16);
    EXPECT_EQ(raster_size(4, 4, 1.0f), 8);
}

// A damaged document may cost its own icon but must neither stop the frame nor touch its
// neighbours.
TEST(PaintIcon, AnIconThatFailsToLoadLeavesItsRectangleEmptyAndIsTriedAgain)
{
    testkit::Harness h;
    // Broken bytes registered first under the key keep the real document
    // out, as a damaged asset would.
    std::string broken = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d=)";
    // The size in the key has to be the one paint_icon works out for the 16 × 16 rectangle below;
    // under another key the broken bytes would not be used.
    h.ctx().textures().register_bytes(texture_key(Icon::Lock, 16), { reinterpret_cast<uint8_t const*>(broken.data()), broken.size() });
    Rect rect = Rect::from_min_size({ 0, 0 }, { 16, 16 });
    // The second round meets whatever the first failure left behind and must end in the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Recorded painted;
        h.frame([&](Ui& ui) {
            painted = record(ui, [&] {
                paint_icon(ui.painter(), rect, Icon::Lock, Color::white());
                // Other icons are not affected.
                paint_icon(ui.painter(), rect, Icon::Plus, Color::white());
            });
        });
        // Two icons are painted but one rectangle is recorded: Lock adds nothing, so the single
        // entry is Plus.
        ASSERT_EQ(painted.rects.size(), 1u);
        EXPECT_EQ(painted.rects[0].texture, h.ctx().textures().find(texture_key(Icon::Plus, 16), PixelSize { 16, 16 })->texture);
        EXPECT_FALSE(h.ctx().textures().find(texture_key(Icon::Lock, 16), PixelSize { 16, 16 }).has_value());
    }
}

// The mark is a rounded rectangle and one path, and takes no texture. In a 100 × 50 rectangle the
// bubble spans 6 to 94 across and 5 to 36 down, which is 10 to 72 hundredths of the height and
// leaves room for the tail.
TEST(PaintIcon, TheBrandMarkIsABubbleAndATail)
{
    testkit::Harness h;
    Rect rect = Rect::from_min_size({ 0, 0 }, { 100, 50 });
    Color tint = Color::hex(0xECEBF7FF);
    Recorded painted;
    h.frame([&](Ui& ui) { painted = record(ui, [&] { paint_icon(ui.painter(), rect, Icon::Brand, tint); }); });
    ASSERT_EQ(painted.rects.size(), 1u);
    EXPECT_TRUE(painted.rects[0].texture.is_none());
    EXPECT_EQ(painted.rects[0].fill, tint);
    EXPECT_NEAR(painted.rects[0].rect.min.x, 6, 1e-4);
    EXPECT_NEAR(painted.rects[0].rect.min.y, 5, 1e-4);
    EXPECT_NEAR(painted.rects[0].rect.max.x, 94, 1e-4);
    EXPECT_NEAR(painted.rects[0].rect.max.y, 36, 1e-4);
    EXPECT_EQ(painted.rects[0].radii, CornerRadii::same(16));
    EXPECT_EQ(painted.paths, 1u);
    EXPECT_EQ(h.ctx().textures().texture_count(), 0u);
}

using IconButton = PaletteTest;

// Covers both palettes and both tones, each in a new harness so that no pointer position carries
// over. At rest the muted icon is the only rectangle; hovering puts a fill beneath it.
TEST_F(IconButton, MutedAtRestStrongAndFilledWhenHoveredAndClickable)
{
    struct Case {
        Tone tone;
        Color hovered_fill;
        Color hovered_tint;
    };
    for (uint8_t palette : { 0, 1 }) {
        // The index is global and decides what active_palette() returns, so it is set before p and
        // the expected colours are taken.
        theme::ACTIVE_PALETTE = palette;
        auto const& p = theme::active_palette();
        for (auto const& c : { Case { Tone::Normal, p.control_hover, p.text }, Case { Tone::Danger, p.danger_soft, p.danger } }) {
            testkit::Harness h;
            Recorded painted;
            Response response;
            auto draw = [&](Ui& ui) {
                painted = record(ui, [&] { response = icon_button(ui, Icon::Trash, c.tone, "Delete"); });
            };
            h.frame(draw);
            EXPECT_EQ(response.rect.size(), (Vec2 { 28, 28 }));
            ASSERT_EQ(painted.rects.size(), 1u);
            EXPECT_EQ(painted.rects[0].fill, p.text_muted);
            // The 15 × 15 picture is centred in the 28 × 28 button, which leaves 6.5 on each side.
            EXPECT_EQ(painted.rects[0].rect, Rect::from_center_size(response.rect.center(), { 15, 15 }));

            h.move_pointer(response.rect.center());
            h.frames(2, draw);
            // Without the hover the checks below would look at the resting picture, so the test
            // stops here.
            ASSERT_TRUE(response.hovered);
            // Shapes are listed in the order they were painted: the fill comes first and the icon,
            // now at index 1, lies on top of it.
            ASSERT_EQ(painted.rects.size(), 2u);
            EXPECT_EQ(painted.rects[0].rect, response.rect);
            EXPECT_EQ(painted.rects[0].fill, c.hovered_fill);
            EXPECT_EQ(painted.rects[0].radii, CornerRadii::same(8));
            EXPECT_EQ(painted.rects[1].fill, c.hovered_tint);
            EXPECT_EQ(h.last_output().platform.cursor, Cursor::PointingHand);

            bool clicked = false;
            h.click_at(response.rect.center(), [&](Ui& ui) {
                draw(ui);
                clicked = clicked || response.clicked;
            });
            EXPECT_TRUE(clicked);
        }
    }
}

// The tooltip does not have to come at once, so frames are run with the pointer still until a
// layer of tooltip order turns up. After 120 frames without one the loop ends and the test fails.
TEST_F(IconButton, TheTooltipShowsAfterTheHoverRests)
{
    testkit::Harness h;
    Response response;
    auto draw = [&](Ui& ui) { response = icon_button(ui, Icon::Copy, Tone::Normal, "Copy text"); };
    h.frame(draw);
    h.move_pointer(response.rect.center());
    bool shown = false;
    for (int i = 0; i < 120 && !shown; ++i) {
        h.frame(draw);
        for (auto const& l : h.ctx().layer_order())
            shown = shown || l.order == Order::Tooltip;
    }
    EXPECT_TRUE(shown);
}

using RoundIconButton = PaletteTest;

// At rest there is just the icon; the disc and its ring appear under the pointer. The tint passed
// in colours the icon, while the disc takes its colours from the palette.
TEST_F(RoundIconButton, DiscWithRingOnlyWhileHoveredAndAHalfSizeIcon)
{
    testkit::Harness h;
    Recorded painted;
    Response response;
    Color tint = Color::hex(0xFB7185FF);
    auto draw = [&](Ui& ui) { painted = record(ui, [&] { response = round_icon_button(ui, Icon::PhoneOff, 45, tint); }); };
    h.frame(draw);
    EXPECT_EQ(response.rect.size(), (Vec2 { 45, 45 }));
    EXPECT_TRUE(painted.circles.empty());
    // The icon is found by its texture, so the check does not depend on its place in the list.
    auto const* icon = textured(painted);
    ASSERT_NE(icon, nullptr);
    // round(45 / 2) = 23.
    EXPECT_EQ(icon->rect, Rect::from_center_size(response.rect.center(), { 23, 23 }));
    EXPECT_EQ(icon->fill, tint);

    h.move_pointer(response.rect.center());
    h.frames(2, draw);
    ASSERT_EQ(painted.circles.size(), 1u);
    auto const& p = theme::active_palette();
    EXPECT_EQ(painted.circles[0].center, response.rect.center());
    // Half of 45, so the disc touches all four sides of the button.
    EXPECT_EQ(painted.circles[0].radius, 22.5f);
    EXPECT_EQ(painted.circles[0].fill, p.control_hover);
    EXPECT_EQ(painted.circles[0].stroke, (Stroke { 1, p.border }));
    EXPECT_EQ(h.last_output().platform.cursor, Cursor::PointingHand);
}

// The two helpers differ only in the unit of the angles. They add the points from the first index
// to the last, both included, so 1 to 4 gives four points.
TEST(ArcPoints, DegreesAndRadiansWalkTheSameIndexRange)
{
    Arc degrees { { 10, 20 }, 5, 0, 90, 4 };
    Arc radians { { 10, 20 }, 5, 0, std::numbers::pi_v<float> / 2, 4 };
    // This vector starts with a point of its own to show that the helper appends and does not
    // clear. That is why it ends with five points and is read at i + 1 below.
    std::vector<Vec2> a { { -1, -1 } };
    std::vector<Vec2> b;
    append_arc_points_degrees(a, degrees, 1, 4);
    append_arc_points_radians(b, radians, 1, 4);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(a[0], (Vec2 { -1, -1 }));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i + 1].x, b[i].x, 1e-4);
        EXPECT_NEAR(a[i + 1].y, b[i].y, 1e-4);
    }
    // Index 4 of 4 steps is the end angle.
    EXPECT_NEAR(b[3].x, 10, 1e-4);
    // From the centre (10, 20) with radius 5, the end angle of 90 degrees gives x = 10 + 5 * 0 =
    // 10 and y = 20 + 5 * 1 = 25.
    EXPECT_NEAR(b[3].y, 25, 1e-4);
    std::vector<Vec2> none;
    // A first index above the last is an empty range and adds no points.
    append_arc_points_radians(none, radians, 3, 2);
    EXPECT_TRUE(none.empty());
}
