#pragma once

// What a painter records: plain shapes in layer order, tessellated into
// ImGui draw lists only when the frame ends. Recording first is what allows
// slots reserved before their content (a frame whose size is known only
// afterwards) and a clip rectangle and opacity per shape.

#include "ui/core/color.h"
#include "ui/core/geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace ui {

class Galley;

struct TextureId {
    uintptr_t value { 0 };
    constexpr bool is_none() const { return value == 0; }
    constexpr bool operator==(TextureId const&) const = default;
};

struct Stroke {
    float width { 0 };
    Color color;

    static constexpr Stroke none() { return {}; }
    constexpr bool is_empty() const { return width <= 0 || color.is_transparent(); }
    constexpr bool operator==(Stroke const&) const = default;
};

// Where a rectangle's or circle's stroke lies relative to its edge. Inside
// keeps the stroke within the shape's rectangle (the views' default).
enum class StrokeKind : uint8_t {
    Inside,
    Middle,
    Outside,
};

struct RectShape {
    Rect rect;
    CornerRadii radii;
    Color fill;
    Stroke stroke;
    StrokeKind stroke_kind { StrokeKind::Inside };
    // Width of a soft edge centred on the rectangle's outline: a shadow is a
    // filled rectangle with a blur. Zero is a sharp (anti-aliased) edge.
    float blur { 0 };
    // A texture mapped over the rectangle through `uv`, tinted by `fill`.
    TextureId texture;
    Rect uv { { 0, 0 }, { 1, 1 } };

    bool operator==(RectShape const&) const = default;
};

struct CircleShape {
    Vec2 center;
    float radius { 0 };
    Color fill;
    Stroke stroke;

    bool operator==(CircleShape const&) const = default;
};

// A polyline or polygon whose points live in the layer's point pool. Filled
// paths must be convex.
struct PathShape {
    uint32_t first_point { 0 };
    uint32_t point_count { 0 };
    bool closed { false };
    Color fill;
    Stroke stroke;

    bool operator==(PathShape const&) const = default;
};

struct Vertex {
    Vec2 pos;
    Vec2 uv;
    Color color;

    bool operator==(Vertex const&) const = default;
};

// Triangles whose vertices and indices live in the layer's mesh pool;
// vertex indices are relative to the mesh's first vertex.
struct MeshShape {
    uint32_t first_vertex { 0 };
    uint32_t vertex_count { 0 };
    uint32_t first_index { 0 };
    uint32_t index_count { 0 };
    TextureId texture;

    bool operator==(MeshShape const&) const = default;
};

struct TextShape {
    Vec2 pos;
    std::shared_ptr<Galley const> galley;
    // Replaces every section's colour when set.
    std::optional<Color> override_color;
    float opacity { 1 };

    // The same galley, not merely the same text: a galley is immutable and
    // the cache hands out one per layout.
    bool operator==(TextShape const&) const = default;
};

struct NoShape {
    bool operator==(NoShape const&) const = default;
};

struct Shape {
    std::variant<NoShape, RectShape, CircleShape, PathShape, MeshShape, TextShape> kind;
    Rect clip;

    bool operator==(Shape const&) const = default;
};

// A caller-owned mesh, handed to Painter::mesh.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    TextureId texture;

    void clear()
    {
        vertices.clear();
        indices.clear();
    }
    void add_triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
};

}
