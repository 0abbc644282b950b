#pragma once

// Records shapes into one layer of the context, clipped to a rectangle and
// faded by an opacity factor. Painters are small values: copy one to change
// its clip rectangle or opacity for a part of the drawing.

#include "ui/core/layer.h"
#include "ui/core/paint/shapes.h"
#include "ui/core/text/layout_job.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace ui {

class Context;
class Galley;
struct LayerShapes;

enum class Align2 : uint8_t {
    LeftTop,
    CenterTop,
    RightTop,
    LeftCenter,
    CenterCenter,
    RightCenter,
    LeftBottom,
    CenterBottom,
    RightBottom,
};

// The position of a box of `size` anchored at `pos` by `align`.
Rect align_box(Vec2 pos, Vec2 size, Align2 align);

// A shape slot reserved before its content; fill it once the size is known.
struct ShapeSlot {
    LayerId layer;
    uint32_t index { 0 };
    uint64_t frame { 0 };
};

class Painter {
public:
    Painter(Context& ctx, LayerId layer, Rect clip);

    Context& ctx() const { return *m_ctx; }
    LayerId layer() const { return m_layer; }
    Rect clip_rect() const { return m_clip; }
    void set_clip_rect(Rect clip) { m_clip = clip; }
    // A painter for the same layer clipped to the intersection.
    Painter with_clip_rect(Rect clip) const;
    Painter with_layer(LayerId layer) const;
    float opacity() const { return m_opacity; }
    void set_opacity(float opacity) { m_opacity = opacity; }
    void multiply_opacity(float f) { m_opacity *= f; }
    // An invisible painter records nothing (space is still allocated).
    void set_invisible() { m_opacity = 0; }
    bool is_visible() const { return m_opacity > 0; }
    bool is_rect_visible(Rect r) const { return is_visible() && m_clip.intersects(r); }
    float pixels_per_point() const;
    // A position rounded to the display's pixel grid.
    float round_to_pixel(float v) const;
    Vec2 round_to_pixel(Vec2 v) const { return { round_to_pixel(v.x), round_to_pixel(v.y) }; }

    void rect(Rect rect, CornerRadii radii, Color fill, Stroke stroke, StrokeKind kind = StrokeKind::Inside);
    void rect_filled(Rect rect, CornerRadii radii, Color fill);
    void rect_filled(Rect rect, float radius, Color fill) { rect_filled(rect, CornerRadii::same(radius), fill); }
    void rect_stroke(Rect rect, CornerRadii radii, Stroke stroke, StrokeKind kind = StrokeKind::Inside);
    void rect_stroke(Rect rect, float radius, Stroke stroke, StrokeKind kind = StrokeKind::Inside)
    {
        rect_stroke(rect, CornerRadii::same(radius), stroke, kind);
    }
    void rect_shape(RectShape shape);
    // A soft shadow: the rectangle moved by `offset`, grown by `spread`, with
    // a blurred edge `blur` wide.
    void shadow(Rect rect, CornerRadii radii, Color color, float blur, Vec2 offset = {}, float spread = 0);
    void circle(Vec2 center, float radius, Color fill, Stroke stroke);
    void circle_filled(Vec2 center, float radius, Color fill) { circle(center, radius, fill, {}); }
    void circle_stroke(Vec2 center, float radius, Stroke stroke) { circle(center, radius, {}, stroke); }
    void line_segment(Vec2 a, Vec2 b, Stroke stroke);
    void hline(float x0, float x1, float y, Stroke stroke) { line_segment({ x0, y }, { x1, y }, stroke); }
    void vline(float x, float y0, float y1, Stroke stroke) { line_segment({ x, y0 }, { x, y1 }, stroke); }
    void line(std::span<Vec2 const> points, Stroke stroke);
    void closed_line(std::span<Vec2 const> points, Stroke stroke);
    void convex_polygon(std::span<Vec2 const> points, Color fill, Stroke stroke);
    // Dashes along a path: `dash` long, `gap` apart, starting `offset` into
    // the first dash.
    void dashed_path(std::span<Vec2 const> points, bool closed, Stroke stroke, float dash, float gap, float offset = 0);
    void mesh(Mesh const& mesh);
    void image(TextureId texture, Rect rect, Rect uv, Color tint, CornerRadii radii = {});
    void galley(Vec2 pos, std::shared_ptr<Galley const> galley, std::optional<Color> override_color = std::nullopt);
    // Lays out one line of text and paints it anchored at `pos`; returns its rectangle.
    Rect text(Vec2 pos, Align2 align, std::string_view text, TextFormat const& format);

    // Reserves a slot that paints nothing until set; it keeps its place in
    // the drawing order.
    ShapeSlot add_slot();
    void set_slot(ShapeSlot slot, RectShape shape);
    void set_slot_mesh(ShapeSlot slot, Mesh const& mesh);

    // Appends a shape as is (clipped and faded by this painter).
    void add(Shape shape);

private:
    LayerShapes& shapes() const;
    MeshShape append_mesh(LayerShapes& layer, Mesh const& mesh) const;

    Context* m_ctx;
    LayerId m_layer;
    Rect m_clip;
    float m_opacity { 1 };
};

// The outline of a rounded rectangle with per-corner radii, each corner
// drawn with `points_per_corner` points (an arc from one edge to the next).
// Fully round radii (255) are clamped to half the shorter side.
void rounded_rect_points(std::vector<Vec2>& out, Rect rect, CornerRadii radii, int points_per_corner);
CornerRadii clamp_radii(Rect rect, CornerRadii radii);

}
