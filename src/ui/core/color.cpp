#include "ui/core/color.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

uint8_t clamp_byte(float v)
{
    return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
}

}

Color Color::from_rgba_unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    float f = a / 255.0f;
    return { clamp_byte(r * f), clamp_byte(g * f), clamp_byte(b * f), a };
}

Color Color::scaled(float f) const
{
    return { clamp_byte(r * f), clamp_byte(g * f), clamp_byte(b * f), clamp_byte(a * f) };
}

Color Color::lerp(Color from, Color to, float t)
{
    auto mix = [t](uint8_t a, uint8_t b) { return clamp_byte(a + (float(b) - float(a)) * t); };
    return { mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a) };
}

uint32_t Color::to_vertex() const
{
    // ImGui packs colours as 0xAABBGGRR and blends with straight alpha. A
    // premultiplied channel above its alpha (an additive colour) cannot be
    // expressed that way and saturates at full intensity.
    if (a == 0)
        return 0;
    uint32_t rr = r, gg = g, bb = b;
    if (a != 255) {
        rr = std::min<uint32_t>(255, (r * 255u + a / 2) / a);
        gg = std::min<uint32_t>(255, (g * 255u + a / 2) / a);
        bb = std::min<uint32_t>(255, (b * 255u + a / 2) / a);
    }
    return (uint32_t(a) << 24) | (bb << 16) | (gg << 8) | rr;
}

}
