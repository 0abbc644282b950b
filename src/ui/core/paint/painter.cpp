/*
 * Records shapes in a layer's list rather than drawing them at once. A typical call gives up if
 * the painter is invisible or the shape's bounds miss the clip, scales the colours by the opacity
 * and appends a record carrying the clip. Path points and mesh data go into arrays shared by the
 * whole layer, and the record keeps only offsets and counts. Slots reserve a place in the list
 * early, so that a shape whose size is known only after its content can still lie beneath it.
 */
#include "ui/core/paint/painter.h"

#include "ui/core/context.h"
#include "ui/core/text/galley.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

Rect align_box(Vec2 pos, Vec2 size, Align2 align)
{
    auto column = static_cast<int>(align) % 3;
    auto line = static_cast<int>(align) / 3;
    Vec2 min = pos;
    if (column == 1)
        min.x -= size.x / 2;
    else if (column == 2)
        min.x -= size.x;
    if (line == 1)
        min.y -= size.y / 2;
    else if (line == 2)
        min.y -= size.y;
    return Rect::from_min_size(min, size);
}

CornerRadii clamp_radii(Rect rect, CornerRadii radii)
{
    // Half the shorter side is the most two neighbouring corners can share: in a 40 x 20 rectangle
    // a radius of 15 becomes 10. The outer max keeps the limit from going below zero, which
    // std::clamp does not allow.
    float limit = std::max(0.0f, std::min(rect.width(), rect.height()) / 2);
    auto clamp = [limit](float r) { return std::clamp(r, 0.0f, limit); };
    return { clamp(radii.nw), clamp(radii.ne), clamp(radii.sw), clamp(radii.se) };
}

namespace {

// Cosines and sines of the points of a quarter arc with n points, computed
// once per n: outlines are built for every rounded shape of every frame.
struct QuarterArc {
    std::vector<Vec2> unit;
};

QuarterArc const& quarter_arc(int n)
{
    // Indexed directly by n, from 1 to 64. The vector is never resized, so the returned references
    // stay valid.
    static std::vector<QuarterArc> arcs(65);
    n = std::clamp(n, 1, 64);
    auto& arc = arcs[static_cast<size_t>(n)];
    if (arc.unit.empty()) {
        for (int i = 0; i < n; ++i) {
            // A single point sits in the middle of the arc, at 45 degrees, which also avoids
            // dividing by zero. Three points give 0, 45 and 90 degrees.
            float t = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
            float a = t * std::numbers::pi_v<float> / 2;
            arc.unit.push_back({ std::cos(a), std::sin(a) });
        }
    }
    return arc;
}

}

void rounded_rect_points(std::vector<Vec2>& out, Rect rect, CornerRadii radii, int points_per_corner)
{
    radii = clamp_radii(rect, radii);
    auto const& arc = quarter_arc(points_per_corner);
    // Each corner turns a quarter of a circle, clockwise in screen
    // coordinates, starting at the top-left; (cx, cy) rotates the arc.
    auto corner = [&](Vec2 center, float r, float cx, float cy) {
        // A square corner yields one point instead of a whole arc, so callers can't assume a fixed
        // number of points.
        if (r <= 0) {
            out.push_back(center);
            return;
        }
        for (auto u : arc.unit) {
            // Rotate (cos, sin) of the first quadrant into the corner's.
            float x = u.x * cx - u.y * cy;
            float y = u.x * cy + u.y * cx;
            out.push_back({ center.x + x * r, center.y + y * r });
        }
    };
    // (-1, 0) turns the arc by half a circle: its first point (1, 0) becomes the left end of the
    // corner and its last (0, 1) the top end. The next corner goes on from the top edge.
    corner({ rect.min.x + radii.nw, rect.min.y + radii.nw }, radii.nw, -1, 0);
    corner({ rect.max.x - radii.ne, rect.min.y + radii.ne }, radii.ne, 0, -1);
    corner({ rect.max.x - radii.se, rect.max.y - radii.se }, radii.se, 1, 0);
    corner({ rect.min.x + radii.sw, rect.max.y - radii.sw }, radii.sw, 0, 1);
}

Painter::Painter(Context& ctx, LayerId layer, Rect clip)
    : m_ctx(&ctx)
    , m_layer(layer)
    , m_clip(clip)
{
}

Painter Painter::with_clip_rect(Rect clip) const
{
    Painter p = *this;
    // Intersecting means that a derived painter can only narrow the clip, never widen it.
    p.m_clip = m_clip.intersect(clip);
    return p;
}

Painter Painter::with_layer(LayerId layer) const
{
    Painter p = *this;
    p.m_layer = layer;
    return p;
}

float Painter::pixels_per_point() const
{
    return m_ctx->pixels_per_point();
}

float Painter::round_to_pixel(float v) const
{
    float ppp = pixels_per_point();
    // At 1.5 pixels per point, 3.2 becomes 4.8 pixels, rounds to 5 and comes back as about 3.33.
    return std::round(v * ppp) / ppp;
}

LayerShapes& Painter::shapes() const
{
    return m_ctx->layer_shapes(m_layer);
}

// Replaces the shape's clip but leaves its colours alone: the painter's opacity is not applied
// here, and nothing is culled by bounds.
void Painter::add(Shape shape)
{
    if (!is_visible())
        return;
    shape.clip = m_clip;
    shapes().shapes.push_back(std::move(shape));
}

void Painter::rect_shape(RectShape s)
{
    if (!is_visible())
        return;
    // Blur and stroke can paint outside the rectangle, so the test uses grown bounds: a blur of 8
    // with a stroke of 2 adds 4 + 2 + 1 = 7 on each side.
    Rect bounds = s.rect.expand(s.blur / 2 + s.stroke.width + 1);
    if (!m_clip.intersects(bounds))
        return;
    s.fill = s.fill.scaled(m_opacity);
    s.stroke.color = s.stroke.color.scaled(m_opacity);
    // Tested after scaling, so a shape that the opacity has faded out entirely is dropped too.
    if (s.fill.is_transparent() && s.stroke.is_empty())
        return;
    shapes().shapes.push_back({ s, m_clip });
}

void Painter::rect(Rect rect, CornerRadii radii, Color fill, Stroke stroke, StrokeKind kind)
{
    RectShape s;
    s.rect = rect;
    s.radii = radii;
    s.fill = fill;
    s.stroke = stroke;
    s.stroke_kind = kind;
    rect_shape(s);
}

void Painter::rect_filled(Rect rect, CornerRadii radii, Color fill)
{
    this->rect(rect, radii, fill, {});
}

void Painter::rect_stroke(Rect rect, CornerRadii radii, Stroke stroke, StrokeKind kind)
{
    this->rect(rect, radii, {}, stroke, kind);
}

void Painter::shadow(Rect rect, CornerRadii radii, Color color, float blur, Vec2 offset, float spread)
{
    RectShape s;
    s.rect = rect.translate(offset).expand(spread);
    // The radii grow with the spread, so the shadow's corners stay concentric with those of the
    // rectangle.
    s.radii = { radii.nw + spread, radii.ne + spread, radii.sw + spread, radii.se + spread };
    s.fill = color;
    s.blur = blur;
    rect_shape(s);
}

void Painter::circle(Vec2 center, float radius, Color fill, Stroke stroke)
{
    if (!is_visible() || radius <= 0)
        return;
    if (!m_clip.intersects(Rect::from_center_size(center, Vec2::splat(2 * radius + stroke.width + 2))))
        return;
    CircleShape s { center, radius, fill.scaled(m_opacity), { stroke.width, stroke.color.scaled(m_opacity) } };
    shapes().shapes.push_back({ s, m_clip });
}

void Painter::line_segment(Vec2 a, Vec2 b, Stroke stroke)
{
    Vec2 points[2] = { a, b };
    line(points, stroke);
}

namespace {

Rect bounds_of(std::span<Vec2 const> points)
{
    Rect r = Rect::nothing();
    for (auto p : points)
        r = r.unite({ p, p });
    return r;
}

}

void Painter::line(std::span<Vec2 const> points, Stroke stroke)
{
    if (!is_visible() || points.size() < 2 || stroke.is_empty())
        return;
    if (!m_clip.intersects(bounds_of(points).expand(stroke.width + 1)))
        return;
    auto& layer = shapes();
    PathShape s;
    // An offset rather than a pointer, because the shared array may move as it grows. The points
    // are copied, so the caller may reuse its own buffer afterwards.
    s.first_point = static_cast<uint32_t>(layer.points.size());
    s.point_count = static_cast<uint32_t>(points.size());
    s.stroke = { stroke.width, stroke.color.scaled(m_opacity) };
    layer.points.insert(layer.points.end(), points.begin(), points.end());
    layer.shapes.push_back({ s, m_clip });
}

void Painter::closed_line(std::span<Vec2 const> points, Stroke stroke)
{
    // Fewer than three points draw nothing, since convex_polygon turns them away.
    convex_polygon(points, {}, stroke);
}

void Painter::convex_polygon(std::span<Vec2 const> points, Color fill, Stroke stroke)
{
    if (!is_visible() || points.size() < 3)
        return;
    if (!m_clip.intersects(bounds_of(points).expand(stroke.width + 1)))
        return;
    auto& layer = shapes();
    PathShape s;
    s.first_point = static_cast<uint32_t>(layer.points.size());
    s.point_count = static_cast<uint32_t>(points.size());
    s.closed = true;
    s.fill = fill.scaled(m_opacity);
    s.stroke = { stroke.width, stroke.color.scaled(m_opacity) };
    layer.points.insert(layer.points.end(), points.begin(), points.end());
    layer.shapes.push_back({ s, m_clip });
}

// Walks the path edge by edge, carrying the phase over the corners. With dash 4, gap 2 and offset
// 5, a first edge of length 10 starts with 1 of gap, then has a dash from 1 to 5, a gap to 7 and a
// dash to 10; that dash goes on for 1 more along the next edge.
void Painter::dashed_path(std::span<Vec2 const> points, bool closed, Stroke stroke, float dash, float gap, float offset)
{
    if (!is_visible() || points.size() < 2 || stroke.is_empty() || dash <= 0)
        return;
    gap = std::max(gap, 0.0f);
    float period = dash + gap;
    // Distance into the current period; dashes are drawn while below `dash`.
    float phase = std::fmod(std::max(offset, 0.0f), period);
    // A closed path has one more edge, from the last point back to the first; the modulo below
    // wraps the index for it.
    size_t count = closed ? points.size() : points.size() - 1;
    std::vector<Vec2> segment;
    for (size_t i = 0; i < count; ++i) {
        Vec2 a = points[i];
        Vec2 b = points[(i + 1) % points.size()];
        float length = (b - a).length();
        float along = 0;
        // An edge of no length skips the loop, so the divisions by length are never reached with
        // zero.
        while (along < length) {
            float in_period = phase;
            float step;
            if (in_period < dash) {
                step = std::min(dash - in_period, length - along);
                Vec2 from = a + (b - a) * (along / length);
                Vec2 to = a + (b - a) * ((along + step) / length);
                // Points left from the previous edge stay in the segment, so a dash crossing a
                // corner is drawn as one bent line.
                if (segment.empty())
                    segment.push_back(from);
                segment.push_back(to);
            } else {
                step = std::min(period - in_period, length - along);
                // Reaching a gap completes the dash collected so far.
                if (segment.size() >= 2)
                    line(segment, stroke);
                segment.clear();
            }
            along += step;
            phase += step;
            // Rounding can leave the phase a hair short of the period; snapping it to zero avoids
            // a tiny extra step.
            if (phase >= period - 1e-4f)
                phase = 0;
        }
    }
    // A path that ends inside a dash has no gap after it to draw that dash.
    if (segment.size() >= 2)
        line(segment, stroke);
}

MeshShape Painter::append_mesh(LayerShapes& layer, Mesh const& mesh) const
{
    MeshShape s;
    s.first_vertex = static_cast<uint32_t>(layer.vertices.size());
    s.vertex_count = static_cast<uint32_t>(mesh.vertices.size());
    s.first_index = static_cast<uint32_t>(layer.indices.size());
    s.index_count = static_cast<uint32_t>(mesh.indices.size());
    s.texture = mesh.texture;
    if (m_opacity == 1) {
        layer.vertices.insert(layer.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    } else {
        for (auto v : mesh.vertices) {
            v.color = v.color.scaled(m_opacity);
            layer.vertices.push_back(v);
        }
    }
    // Indices are copied unshifted: they count from the mesh's own first vertex, whose place in
    // the layer is first_vertex.
    layer.indices.insert(layer.indices.end(), mesh.indices.begin(), mesh.indices.end());
    return s;
}

void Painter::mesh(Mesh const& mesh)
{
    if (!is_visible() || mesh.indices.empty())
        return;
    Rect bounds = Rect::nothing();
    for (auto const& v : mesh.vertices)
        bounds = bounds.unite({ v.pos, v.pos });
    if (!m_clip.intersects(bounds))
        return;
    auto& layer = shapes();
    layer.shapes.push_back({ append_mesh(layer, mesh), m_clip });
}

void Painter::image(TextureId texture, Rect rect, Rect uv, Color tint, CornerRadii radii)
{
    RectShape s;
    s.rect = rect;
    s.radii = radii;
    // The tint travels as the fill, so an image with a fully transparent tint and no stroke is
    // dropped by rect_shape.
    s.fill = tint;
    s.texture = texture;
    s.uv = uv;
    rect_shape(s);
}

void Painter::galley(Vec2 pos, std::shared_ptr<Galley const> galley, std::optional<Color> override_color)
{
    if (!is_visible() || !galley)
        return;
    if (!m_clip.intersects(galley->rect().translate(pos).expand(2)))
        return;
    TextShape s;
    s.pos = pos;
    s.galley = std::move(galley);
    s.override_color = override_color;
    // The galley is shared and const, so the opacity is stored beside it instead of being worked
    // into its colours.
    s.opacity = m_opacity;
    shapes().shapes.push_back({ std::move(s), m_clip });
}

Rect Painter::text(Vec2 pos, Align2 align, std::string_view text, TextFormat const& format)
{
    auto g = m_ctx->layout_simple(text, format);
    // Measured before the galley is moved away, and returned even when the text is clipped or
    // invisible, so callers can lay out by it.
    Rect r = align_box(pos, g->size(), align);
    galley(r.min, std::move(g));
    return r;
}

ShapeSlot Painter::add_slot()
{
    auto& layer = shapes();
    ShapeSlot slot { m_layer, static_cast<uint32_t>(layer.shapes.size()), m_ctx->frame_number() };
    // Added even by an invisible painter, so the slot always has an index. The clip is fixed here;
    // filling the slot later replaces only the kind.
    layer.shapes.push_back({ NoShape {}, m_clip });
    return slot;
}

void Painter::set_slot(ShapeSlot slot, RectShape s)
{
    auto& layer = m_ctx->layer_shapes(slot.layer);
    // The index means something only in the frame that made the slot, so a stale slot is ignored.
    if (slot.frame != m_ctx->frame_number() || slot.index >= layer.shapes.size() || !is_visible())
        return;
    s.fill = s.fill.scaled(m_opacity);
    s.stroke.color = s.stroke.color.scaled(m_opacity);
    layer.shapes[slot.index].kind = s;
}

void Painter::set_slot_mesh(ShapeSlot slot, Mesh const& mesh)
{
    auto& layer = m_ctx->layer_shapes(slot.layer);
    if (slot.frame != m_ctx->frame_number() || slot.index >= layer.shapes.size() || !is_visible() || mesh.indices.empty())
        return;
    // The vertices and indices go to the end of the layer's arrays, but the shape keeps the slot's
    // earlier place in the list.
    layer.shapes[slot.index].kind = append_mesh(layer, mesh);
}

}
