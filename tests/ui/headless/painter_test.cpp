/*
 * Checks colour arithmetic, the shapes a painter records, the vertices they become, and meshes
 * built directly. Tests that paint run a frame of the headless harness, then look either at the
 * recorded shapes from inside the frame callback or at the finished ImGui draw list after it.
 * Expected positions are worked out from the input geometry, with tolerances for float error and
 * the anti-aliasing fringe. Colours stay premultiplied until they are turned into vertices, which
 * carry straight alpha.
 */
#include "ui/core/paint/meshes.h"
#include "ui/core/paint/tessellator.h"
#include "ui/core/widgets.h"
#include "ui/testing/harness.h"

#include "printers.h"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace ui;

namespace {

Rect bounds_of(ImDrawList const& list)
{
    // Starting from the empty rectangle lets the first vertex alone set the bounds. A zero
    // rectangle would pull the origin into every result.
    Rect r = Rect::nothing();
    for (auto const& v : list.VtxBuffer)
        r = r.unite({ { v.pos.x, v.pos.y }, { v.pos.x, v.pos.y } });
    return r;
}

void expect_near(Vec2 a, Vec2 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

// Draws one frame and returns the main layer's draw list.
ImDrawList const& draw_main(testkit::Harness& h, std::function<void(Painter&)> const& paint)
{
    // The reference returned below belongs to the harness's last output, so read what you need
    // from it before running another frame.
    h.frame([&](Ui& ui) { paint(ui.painter()); });
    return *h.last_output().draw_lists.front();
}

}

TEST(Color, ScalingAndLerpRoundHalfUpAndClamp)
{
    // Red, green and blue give 70, 35 and 2.1, and alpha gives 178.5, which rounds up to 179.
    EXPECT_EQ(Color::premultiplied(100, 50, 3, 255).scaled(0.7f), Color::premultiplied(70, 35, 2, 179));
    // 200 * 1.6 is 320, held at 255 instead of wrapping round.
    EXPECT_EQ(Color::premultiplied(200, 200, 200, 200).scaled(1.6f), Color::premultiplied(255, 255, 255, 255));
    // Halfway from 0, the channels are 127.5, 0.5, 50 and 127.5, so both kinds of half go up: 128,
    // 1, 50, 128.
    EXPECT_EQ(Color::lerp(Color::premultiplied(0, 0, 0, 0), Color::premultiplied(255, 1, 100, 255), 0.5f), Color::premultiplied(128, 1, 50, 128));
    EXPECT_EQ(Color::from_rgba_unmultiplied(255, 255, 255, 20), Color::premultiplied(20, 20, 20, 20));
}

TEST(Color, VerticesGetStraightAlpha)
{
    // Vertex values hold alpha in the top byte and red in the lowest. The first case divides red
    // by alpha: 64 * 255 / 128 is 127.5, rounded to 0x80. The additive case would give 200 * 255 /
    // 100 = 510 and stops at 0xFF.
    struct Case {
        Color color;
        uint32_t vertex;
    } cases[] = {
        { Color::premultiplied(64, 0, 0, 128), 0x80000080 },
        { Color::rgb(1, 2, 3), 0xFF030201 },
        { Color::transparent(), 0 },
        // Additive colours (a channel above alpha) saturate.
        { Color::premultiplied(200, 0, 0, 100), 0x640000FF },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.color.to_vertex(), c.vertex);
}

TEST(Painter, SlotsKeepTheirPlaceAndOpacityAndClipApply)
{
    testkit::Harness h;
    h.frame([](Ui& ui) {
        Painter p = ui.painter();
        // The slot reserves index 0 before the white rectangle is added, so the frame set later is
        // still painted beneath it.
        ShapeSlot slot = p.add_slot();
        p.rect_filled(Rect::from_min_size({ 10, 10 }, { 20, 20 }), 0, Color::white());
        RectShape frame;
        frame.rect = Rect::from_min_size({ 0, 0 }, { 40, 40 });
        frame.fill = Color::black();
        p.set_slot(slot, frame);
        // Opacity is set on a copy, so shapes added through p itself keep their full strength.
        Painter faded = p;
        faded.set_opacity(0.5f);
        faded.circle_filled({ 100, 100 }, 5, Color::white());
        Painter clipped = p.with_clip_rect(Rect::from_min_size({ 0, 0 }, { 50, 50 }));
        clipped.rect_filled(Rect::from_min_size({ 300, 300 }, { 10, 10 }), 0, Color::white());
        Painter invisible = p;
        invisible.set_invisible();
        invisible.rect_filled(Rect::from_min_size({ 0, 0 }, { 10, 10 }), 0, Color::white());

        auto const& shapes = ui.ctx().layer_shapes(LayerId::main()).shapes;
        // The three are the slot, the white rectangle and the faded circle. The assertion also
        // guards the indexing below.
        ASSERT_EQ(shapes.size(), 3u) << "the clipped-away and invisible shapes are not kept";
        ASSERT_TRUE(std::holds_alternative<RectShape>(shapes[0].kind));
        EXPECT_EQ(std::get<RectShape>(shapes[0].kind).fill, Color::black()) << "the slot comes first";
        // White at half opacity is 127.5 in all four channels, rounded to 128, since premultiplied
        // colour fades together with its alpha.
        EXPECT_EQ(std::get<CircleShape>(shapes[2].kind).fill, Color::premultiplied(128, 128, 128, 128));
    });
}

TEST(Painter, RoundedOutlinesHaveTheirPointsOnTheBorder)
{
    std::vector<Vec2> points;
    Rect r = Rect::from_min_size({ 0, 0 }, { 100, 60 });
    rounded_rect_points(points, r, CornerRadii::same(16), 9);
    // Nine points for each of the four corners. The first one is where the top-left arc meets the
    // left edge, 16 below the corner.
    ASSERT_EQ(points.size(), 36u);
    expect_near(points.front(), { 0, 16 });
    for (auto p : points)
        EXPECT_TRUE(r.expand(0.01f).contains(p));
    // A fully round radius is limited by the shorter side.
    points.clear();
    rounded_rect_points(points, r, CornerRadii::same(255), 2);
    // Half of the 60 high side is 30, so the arc starts at the middle of the left edge.
    expect_near(points.front(), { 0, 30 });
}

TEST(Painter, DashesFollowThePathWithTheirGaps)
{
    testkit::Harness h;
    h.frame([](Ui& ui) {
        Vec2 line[2] = { { 0, 10 }, { 100, 10 } };
        ui.painter().dashed_path(line, false, { 2, Color::white() }, 6, 4);
        auto const& layer = ui.ctx().layer_shapes(LayerId::main());
        // A dash and its gap take 6 + 4 = 10, so a line of 100 holds ten dashes. The fourth starts
        // at 3 * 10 = 30 and ends at 36.
        ASSERT_EQ(layer.shapes.size(), 10u);
        auto const& fourth = std::get<PathShape>(layer.shapes[3].kind);
        expect_near(layer.points[fourth.first_point], { 30, 10 });
        expect_near(layer.points[fourth.first_point + fourth.point_count - 1], { 36, 10 });
    });
    // Along a closed outline a dash turns corners without breaking.
    h.frame([](Ui& ui) {
        Vec2 square[4] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
        ui.painter().dashed_path(square, true, { 1, Color::white() }, 6, 2);
        auto const& layer = ui.ctx().layer_shapes(LayerId::main());
        // The outline is 40 long and the period is 8, which gives five dashes. The second runs
        // from (8, 0) through the corner to (10, 4), hence its three points.
        ASSERT_EQ(layer.shapes.size(), 5u);
        auto const& second = std::get<PathShape>(layer.shapes[1].kind);
        ASSERT_EQ(second.point_count, 3u) << "8..14 along the path bends at the corner";
        expect_near(layer.points[second.first_point + 1], { 10, 0 });
    });
}

TEST(Painter, StrokesStayInsideOrStraddleTheEdge)
{
    testkit::Harness h;
    Rect r = Rect::from_min_size({ 100, 100 }, { 80, 40 });
    auto inside = bounds_of(draw_main(h, [&](Painter& p) { p.rect_stroke(r, 8, { 4, Color::white() }); }));
    EXPECT_TRUE(r.expand(1.01f).contains_rect(inside)) << "only the anti-aliasing fringe may cross the edge";
    auto middle = bounds_of(draw_main(h, [&](Painter& p) { p.rect_stroke(r, 8, { 4, Color::white() }, StrokeKind::Middle); }));
    // A stroke 4 wide reaches 2 past the edge when centred on it and 4 when outside. The bounds
    // are a little below that to allow for rounding, and a fringe may only add to the distance.
    EXPECT_GE(r.min.x - middle.min.x, 1.9f);
    auto outside = bounds_of(draw_main(h, [&](Painter& p) { p.rect_stroke(r, 8, { 4, Color::white() }, StrokeKind::Outside); }));
    EXPECT_GE(r.min.x - outside.min.x, 3.9f);
}

TEST(Painter, BlurredShadowsSpreadHalfTheirBlurAroundTheRectangle)
{
    testkit::Harness h;
    Rect r = Rect::from_min_size({ 100, 100 }, { 80, 40 });
    auto const& list = draw_main(h, [&](Painter& p) { p.shadow(r, CornerRadii::same(12), Color::black_alpha(200), 50, { 0, 18 }); });
    Rect b = bounds_of(list);
    // The blur of 50 reaches 25 to each side, so the left end is at 75. The offset moves only y:
    // the bottom is 140 + 18 + 25 = 183.
    EXPECT_NEAR(b.min.x, r.min.x - 25, 0.01);
    EXPECT_NEAR(b.max.y, r.max.y + 18 + 25, 0.01);
    // The outermost contour is transparent.
    uint32_t outer_alpha = 255;
    // Takes the lowest alpha among the vertices on the leftmost edge. Had none matched, the
    // starting 255 would fail the check.
    for (auto const& v : list.VtxBuffer)
        if (std::abs(v.pos.x - b.min.x) < 0.01f)
            outer_alpha = std::min(outer_alpha, v.col >> 24);
    EXPECT_EQ(outer_alpha, 0u);
}

TEST(Painter, TextIsPaintedOnceItsGlyphsAreBaked)
{
    testkit::Harness h;
    auto draw = [](Ui& ui) { label(ui, "Hello, Moravine \u2603", TextFormat::simple(17.5f, 700, Color::white())); };
    h.frame(draw);
    // Zero or less asks for another frame at once; the text is counted only after that second
    // frame.
    EXPECT_LE(h.last_output().repaint_after, 0) << "a new font size is baked before the next frame";
    h.frame(draw);
    size_t vertices = 0;
    for (auto* list : h.last_output().draw_lists)
        vertices += static_cast<size_t>(list->VtxBuffer.Size);
    // 15 visible characters (spaces draw nothing), four vertices each.
    EXPECT_EQ(vertices, 15u * 4);
    // An infinite delay means nothing is pending, so baking the glyphs does not keep the program
    // repainting.
    EXPECT_TRUE(std::isinf(h.last_output().repaint_after));
}

TEST(Meshes, DiagonalGradientRunsFromCornerToCorner)
{
    testkit::Harness h;
    h.frame([](Ui& ui) {
        Rect r = Rect::from_min_size({ 0, 0 }, { 100, 50 });
        Color from = Color::rgb(255, 0, 0), to = Color::rgb(0, 0, 255);
        Mesh m = diagonal_gradient(ui.ctx(), r, CornerRadii::same(0), from, to);
        ASSERT_FALSE(m.vertices.empty());
        int inner = 0, fringe = 0;
        for (auto const& v : m.vertices) {
            // The position along the diagonal is (x + y) / (100 + 50): 0 at the top left, 1 at the
            // bottom right and 2/3 at (100, 0). Clamping gives vertices outside the rectangle the
            // end colours.
            float t = std::clamp((v.pos.x + v.pos.y) / 150.0f, 0.0f, 1.0f);
            if (v.color.a == 255) {
                ++inner;
                EXPECT_EQ(v.color, Color::lerp(from, to, t));
            } else {
                // The anti-aliased edge keeps the gradient, faded by coverage.
                ++fringe;
                EXPECT_EQ(v.color, Color::lerp(from, to, t).scaled(v.color.a / 255.0f));
            }
        }
        // With square corners there is one opaque vertex per corner and one faded partner for
        // each.
        EXPECT_EQ(inner, 4);
        EXPECT_EQ(fringe, 4);
    });
}

TEST(Meshes, RoundImagesAreCroppedToTheirMiddleSquare)
{
    testkit::Harness h;
    h.frame([](Ui& ui) {
        Rect r = Rect::from_min_size({ 0, 0 }, { 40, 40 });
        Mesh portrait = round_image(ui.ctx(), r, TextureId { 7 }, 300, 600);
        // Each range starts inverted so that the first vertex replaces both ends. A mesh without
        // vertices would leave them inverted and fail.
        float vmin = 1, vmax = 0, umin = 1, umax = 0;
        for (auto const& v : portrait.vertices) {
            vmin = std::min(vmin, v.uv.y);
            vmax = std::max(vmax, v.uv.y);
            umin = std::min(umin, v.uv.x);
            umax = std::max(umax, v.uv.x);
        }
        // The middle square of a 300 by 600 image is 300 high, from 150 to 450, so v runs from
        // 0.25 to 0.75 while u keeps its full range.
        EXPECT_NEAR(vmin, 0.25f, 0.01f);
        EXPECT_NEAR(vmax, 0.75f, 0.01f);
        EXPECT_NEAR(umin, 0, 0.01f);
        EXPECT_NEAR(umax, 1, 0.01f);
        EXPECT_EQ(portrait.texture, TextureId { 7 });
    });
}
