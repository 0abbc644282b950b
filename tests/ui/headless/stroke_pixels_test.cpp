// Outlines of pills and round shapes, rasterised from the draw list in
// software: every pixel the tessellation covers must lie on the band of the
// stroke (with its one-pixel anti-aliasing fringe), none beside it.

#include "ui/core/paint/painter.h"
#include "ui/core/ui.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Signed distance from p to the outline of a rectangle with one corner
// radius on all corners (negative inside).
float distance_to_outline(Rect r, float radius, Vec2 p)
{
    Vec2 c = r.center();
    float qx = std::abs(p.x - c.x) - (r.width() / 2 - radius);
    float qy = std::abs(p.y - c.y) - (r.height() / 2 - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float cross(ImVec2 a, ImVec2 b, float x, float y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The pixel centres covered by a triangle that is not fully transparent.
std::vector<Vec2> covered_pixels(ImDrawList const& list, Rect area)
{
    std::vector<Vec2> out;
    for (float y = std::floor(area.min.y) + 0.5f; y < area.max.y; y += 1) {
        for (float x = std::floor(area.min.x) + 0.5f; x < area.max.x; x += 1) {
            for (int i = 0; i + 2 < list.IdxBuffer.Size; i += 3) {
                auto const& a = list.VtxBuffer[list.IdxBuffer[i]];
                auto const& b = list.VtxBuffer[list.IdxBuffer[i + 1]];
                auto const& c = list.VtxBuffer[list.IdxBuffer[i + 2]];
                if (((a.col | b.col | c.col) >> 24) == 0)
                    continue;
                float d1 = cross(a.pos, b.pos, x, y);
                float d2 = cross(b.pos, c.pos, x, y);
                float d3 = cross(c.pos, a.pos, x, y);
                bool negative = d1 < 0 || d2 < 0 || d3 < 0;
                bool positive = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(negative && positive)) {
                    out.push_back({ x, y });
                    break;
                }
            }
        }
    }
    return out;
}

struct Outline {
    std::string what;
    Vec2 size;
    float radius;
    float width;
    StrokeKind kind;
};

}

TEST(StrokePixels, PillsAndRoundShapesPaintOnlyTheirBand)
{
    Outline const cases[] = {
        { "reaction chip", { 52, 26 }, 255, 1, StrokeKind::Inside },
        { "day pill", { 74, 22 }, 255, 1, StrokeKind::Inside },
        { "focused field", { 320, 40 }, 255, 2, StrokeKind::Inside },
        { "switch track", { 38, 22 }, 255, 1.5f, StrokeKind::Inside },
        { "circle as a square", { 24, 24 }, 12, 1, StrokeKind::Inside },
        { "pill on the edge", { 60, 24 }, 255, 2, StrokeKind::Middle },
    };
    testkit::Harness h;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Off the pixel grid, as layout often leaves shapes.
        Rect r = Rect::from_min_size({ 40.3f, 30.6f }, c.size);
        h.frame([&](Ui& ui) { ui.painter().rect_stroke(r, CornerRadii::same(c.radius), { c.width, Color::white() }, c.kind); });
        auto const& list = *h.last_output().draw_lists.front();
        float radius = std::min({ c.radius, r.width() / 2, r.height() / 2 });
        // The band the stroke covers, as distances from the outline.
        float outer = c.kind == StrokeKind::Inside ? 0 : c.width / 2;
        float inner = outer - c.width;
        // A pixel centre half a pixel from the band may be touched by the
        // one-pixel fringe; the spike at a repeated point reaches further.
        float slack = 1.5f;
        auto pixels = covered_pixels(list, r.expand(8));
        ASSERT_FALSE(pixels.empty());
        int stray = 0;
        for (auto p : pixels) {
            float d = distance_to_outline(r, radius, p);
            if (d > outer + slack || d < inner - slack) {
                ++stray;
                ADD_FAILURE() << "pixel (" << p.x << ", " << p.y << ") is " << d << " px from the outline";
            }
            if (stray > 4)
                break;
        }
    }
}

TEST(StrokePixels, RepeatedPointsOfAPathDrawNoSpike)
{
    testkit::Harness h;
    // A closed path that repeats its corners and closes onto its start, as
    // outlines joined from arcs do.
    std::vector<Vec2> points { { 20, 20 }, { 80, 20 }, { 80, 20 }, { 80, 60 }, { 20, 60 }, { 20, 60 }, { 20, 20 } };
    h.frame([&](Ui& ui) { ui.painter().closed_line(points, { 2, Color::white() }); });
    auto const& list = *h.last_output().draw_lists.front();
    Rect band = Rect::from_min_max({ 20, 20 }, { 80, 60 });
    for (auto const& v : list.VtxBuffer)
        EXPECT_TRUE(band.expand(2.01f + 1).contains({ v.pos.x, v.pos.y })) << v.pos.x << ", " << v.pos.y;
}
