/*
 * Builds gradient and picture meshes by tessellating a white rounded rectangle and then rewriting
 * its vertices. The public functions first form a key from the inputs and ask the context's cache,
 * so the builders run only when that key is not kept.
 */
#include "ui/core/paint/meshes.h"

#include "ui/core/context.h"
#include "ui/core/paint/tessellator.h"
#include "ui/core/text/font_atlas.h"

#include <algorithm>

namespace ui {

namespace {

// The kind goes first in the key, so meshes of different kinds with otherwise equal words stay
// apart.
enum class Kept : uint32_t {
    DiagonalGradient,
    RoundImage,
};

// What every kept mesh depends on besides its own values: the display
// scale (corner points) and the atlas (its white texel).
MeshKey key_of(Context& ctx, Kept kind)
{
    MeshKey key;
    key.add(static_cast<uint32_t>(kind)).add(ctx.pixels_per_point()).add(ctx.fonts().generation());
    return key;
}

Mesh build_diagonal_gradient(Context& ctx, Rect rect, CornerRadii radii, Color from, Color to)
{
    RectShape shape;
    shape.rect = rect;
    shape.radii = radii;
    // With a white fill, each vertex's alpha is its edge coverage, which the loop below reads
    // back.
    shape.fill = Color::white();
    Mesh mesh = tessellate_rect(ctx, shape);
    // The lower bound of 1 keeps an empty rectangle from dividing by zero.
    float span = std::max(rect.width() + rect.height(), 1.0f);
    for (auto& v : mesh.vertices) {
        float t = std::clamp(((v.pos.x - rect.min.x) + (v.pos.y - rect.min.y)) / span, 0.0f, 1.0f);
        float coverage = v.color.a / 255.0f;
        v.color = Color::lerp(from, to, t).scaled(coverage);
    }
    return mesh;
}

Mesh build_round_image(Context& ctx, Rect rect, TextureId texture, int width, int height, Color tint)
{
    float radius = rect.width() / 2;
    Rect circle = Rect::from_center_size(rect.center(), { radius * 2, radius * 2 });
    RectShape shape;
    shape.rect = circle;
    shape.radii = CornerRadii::same(radius);
    shape.fill = Color::white();
    Mesh mesh = tessellate_rect(ctx, shape);
    mesh.texture = texture;
    float w = static_cast<float>(std::max(width, 1));
    float h = static_cast<float>(std::max(height, 1));
    for (auto& v : mesh.vertices) {
        float u = std::clamp((v.pos.x - rect.min.x) / rect.width(), 0.0f, 1.0f);
        float t = std::clamp((v.pos.y - rect.min.y) / rect.height(), 0.0f, 1.0f);
        // Only the longer side is cropped. For 200 x 100 pixels u is halved and shifted by 0.25,
        // so it runs from 0.25 to 0.75 while t keeps its full range.
        if (w > h)
            u = u * h / w + (1 - h / w) / 2;
        else
            t = t * w / h + (1 - w / h) / 2;
        v.uv = { u, t };
        v.color = tint.scaled(v.color.a / 255.0f);
    }
    return mesh;
}

}

Mesh const& diagonal_gradient(Context& ctx, Rect rect, CornerRadii radii, Color from, Color to)
{
    // Every argument the builder uses must be in the key; one left out would return a mesh made
    // for other values.
    MeshKey key = key_of(ctx, Kept::DiagonalGradient).add(rect).add(radii).add(from).add(to);
    return ctx.meshes().get(key, [&] { return build_diagonal_gradient(ctx, rect, radii, from, to); });
}

Mesh const& round_image(Context& ctx, Rect rect, TextureId texture, int width, int height, Color tint)
{
    MeshKey key = key_of(ctx, Kept::RoundImage)
                      .add(rect)
                      .add(static_cast<uint64_t>(texture.value))
                      .add(static_cast<uint32_t>(width))
                      .add(static_cast<uint32_t>(height))
                      .add(tint);
    return ctx.meshes().get(key, [&] { return build_round_image(ctx, rect, texture, width, height, tint); });
}

}
