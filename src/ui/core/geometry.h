#pragma once

// Points, sizes and rectangles in logical points (the window's coordinate
// system before the display scale). Views never see ImGui's vector type, so
// they do not depend on its header or its operator switches.

#include <algorithm>
#include <cmath>

namespace ui {

struct Vec2 {
    float x { 0 };
    float y { 0 };

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_)
        : x(x_)
        , y(y_)
    {
    }
    static constexpr Vec2 splat(float v) { return { v, v }; }

    constexpr Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    constexpr Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    constexpr Vec2 operator*(float f) const { return { x * f, y * f }; }
    constexpr Vec2 operator/(float f) const { return { x / f, y / f }; }
    constexpr Vec2 operator-() const { return { -x, -y }; }
    constexpr Vec2& operator+=(Vec2 o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(Vec2 const&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr Vec2 max(Vec2 o) const { return { std::max(x, o.x), std::max(y, o.y) }; }
    constexpr Vec2 min(Vec2 o) const { return { std::min(x, o.x), std::min(y, o.y) }; }
};

// Inner or outer margins of a frame, each side on its own.
struct Margin {
    float left { 0 };
    float right { 0 };
    float top { 0 };
    float bottom { 0 };

    static constexpr Margin same(float v) { return { v, v, v, v }; }
    static constexpr Margin symmetric(float x, float y) { return { x, x, y, y }; }
    constexpr Vec2 sum() const { return { left + right, top + bottom }; }
    constexpr Vec2 left_top() const { return { left, top }; }
    constexpr bool operator==(Margin const&) const = default;
};

struct Rect {
    Vec2 min;
    Vec2 max;

    static constexpr Rect from_min_max(Vec2 a, Vec2 b) { return { a, b }; }
    static constexpr Rect from_min_size(Vec2 a, Vec2 size) { return { a, a + size }; }
    static constexpr Rect from_center_size(Vec2 c, Vec2 size) { return { c - size / 2, c + size / 2 }; }
    // A rectangle that contains nothing and that any union replaces.
    static constexpr Rect nothing() { return { { 1e30f, 1e30f }, { -1e30f, -1e30f } }; }
    static constexpr Rect everything() { return { { -1e30f, -1e30f }, { 1e30f, 1e30f } }; }

    constexpr float left() const { return min.x; }
    constexpr float right() const { return max.x; }
    constexpr float top() const { return min.y; }
    constexpr float bottom() const { return max.y; }
    constexpr float width() const { return max.x - min.x; }
    constexpr float height() const { return max.y - min.y; }
    constexpr Vec2 size() const { return max - min; }
    constexpr Vec2 center() const { return (min + max) / 2; }
    constexpr Vec2 left_top() const { return min; }
    constexpr Vec2 right_top() const { return { max.x, min.y }; }
    constexpr Vec2 left_bottom() const { return { min.x, max.y }; }
    constexpr Vec2 right_bottom() const { return max; }
    constexpr bool is_positive() const { return max.x > min.x && max.y > min.y; }
    constexpr bool is_empty() const { return !(max.x > min.x && max.y > min.y); }

    // Edges count as inside, so a press exactly on the border is not outside.
    constexpr bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    constexpr bool contains_rect(Rect const& r) const { return contains(r.min) && contains(r.max); }
    constexpr bool intersects(Rect const& r) const
    {
        return min.x <= r.max.x && r.min.x <= max.x && min.y <= r.max.y && r.min.y <= max.y;
    }
    constexpr Rect intersect(Rect const& r) const { return { min.max(r.min), max.min(r.max) }; }
    constexpr Rect unite(Rect const& r) const { return { min.min(r.min), max.max(r.max) }; }
    constexpr Rect expand(float v) const { return { min - Vec2::splat(v), max + Vec2::splat(v) }; }
    constexpr Rect expand2(Vec2 v) const { return { min - v, max + v }; }
    constexpr Rect shrink(float v) const { return expand(-v); }
    constexpr Rect shrink_margin(Margin m) const { return { { min.x + m.left, min.y + m.top }, { max.x - m.right, max.y - m.bottom } }; }
    constexpr Rect expand_margin(Margin m) const { return { { min.x - m.left, min.y - m.top }, { max.x + m.right, max.y + m.bottom } }; }
    constexpr Rect translate(Vec2 d) const { return { min + d, max + d }; }
    constexpr bool operator==(Rect const&) const = default;
};

// Radii of the four corners of a rounded rectangle. Views give whole numbers;
// 255 means "fully round", which the painter clamps to half the shorter side.
struct CornerRadii {
    float nw { 0 };
    float ne { 0 };
    float sw { 0 };
    float se { 0 };

    static constexpr CornerRadii same(float r) { return { r, r, r, r }; }
    constexpr bool is_zero() const { return nw <= 0 && ne <= 0 && sw <= 0 && se <= 0; }
    constexpr bool operator==(CornerRadii const&) const = default;
};

// Some spacings in the views are rounded to 1/32 point so that sums of many
// of them stay exact in binary floating point.
inline float round_to_1_32(float v)
{
    return std::round(v * 32.0f) / 32.0f;
}

inline float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

}
