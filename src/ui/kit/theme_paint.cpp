#include "ui/kit/theme_paint.h"

#include "ui/core/paint/meshes.h"
#include "ui/core/paint/painter.h"
#include "ui/kit/palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ui::theme {

namespace {

constexpr int ring_count = 12;
constexpr int ring_vertices = 48;

// The glows of the last backdrops painted, by what their mesh depends on:
// the window repaints its backdrop every frame, mostly at the same size.
struct CachedGlow {
    Vec2 center;
    Vec2 radii;
    Color color;
    Mesh mesh;
};

Mesh const& cached_glow_mesh(Vec2 center, Vec2 radii, Color color)
{
    // A few palettes' glows at a couple of window sizes; beyond that the
    // oldest entry is rebuilt.
    constexpr std::size_t kept = 8;
    thread_local std::vector<CachedGlow> cache;
    thread_local std::size_t next = 0;
    // Room for all of them from the start: a reference handed out stays good.
    cache.reserve(kept);
    for (auto const& g : cache) {
        if (g.center == center && g.radii == radii && g.color == color)
            return g.mesh;
    }
    CachedGlow glow { center, radii, color, glow_mesh(center, radii, color) };
    if (cache.size() < kept) {
        cache.push_back(std::move(glow));
        return cache.back().mesh;
    }
    auto& slot = cache[next];
    next = (next + 1) % kept;
    slot = std::move(glow);
    return slot.mesh;
}

}

Color own_bubble_fill()
{
    auto const& p = active_palette();
    return Color::lerp(p.bubble_own_start, p.bubble_own_end, 0.5f);
}

void gradient_rect(Painter& painter, Rect rect, uint8_t corner_radius, Color from, Color to)
{
    // A radius beyond half the height would make the tessellator's corners
    // overlap; limiting it there is what turns 255 into a pill.
    float radius = std::min<float>(corner_radius, std::max(rect.height(), 0.0f) / 2);
    painter.mesh(diagonal_gradient(painter.ctx(), rect, CornerRadii::same(radius), from, to));
}

Mesh glow_mesh(Vec2 center, Vec2 radii, Color color)
{
    Mesh mesh;
    mesh.vertices.reserve(1 + ring_count * ring_vertices);
    mesh.indices.reserve(3 * ring_vertices * (1 + 2 * (ring_count - 1)));
    mesh.vertices.push_back({ center, {}, color });
    for (int j = 1; j <= ring_count; ++j) {
        float reach = 0.6f * static_cast<float>(j) / ring_count;
        Color ring_color = color.scaled(std::pow(1.0f - static_cast<float>(j) / ring_count, 1.6f));
        for (int k = 0; k < ring_vertices; ++k) {
            float a = static_cast<float>(k) / ring_vertices * 2 * std::numbers::pi_v<float>;
            Vec2 pos { center.x + std::cos(a) * radii.x * reach, center.y + std::sin(a) * radii.y * reach };
            mesh.vertices.push_back({ pos, {}, ring_color });
        }
    }
    auto at = [](int ring, int k) { return static_cast<uint32_t>(1 + (ring - 1) * ring_vertices + k % ring_vertices); };
    for (int k = 0; k < ring_vertices; ++k)
        mesh.add_triangle(0, at(1, k), at(1, k + 1));
    for (int j = 1; j < ring_count; ++j) {
        for (int k = 0; k < ring_vertices; ++k) {
            mesh.add_triangle(at(j, k), at(j, k + 1), at(j + 1, k));
            mesh.add_triangle(at(j, k + 1), at(j + 1, k + 1), at(j + 1, k));
        }
    }
    return mesh;
}

void paint_backdrop(Painter& painter, Rect rect)
{
    auto const& p = active_palette();
    painter.rect_filled(rect, 0, p.background);
    for (auto const& glow : p.glows) {
        Vec2 center { rect.min.x + glow.center_x * rect.width(), rect.min.y + glow.center_y * rect.height() };
        painter.mesh(cached_glow_mesh(center, { glow.radius_x, glow.radius_y }, glow.color));
    }
}

}
