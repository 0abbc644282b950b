#pragma once

// The one colour type of the interface: four bytes R, G, B, A with
// premultiplied alpha, as the palettes define them. It is converted once,
// where vertices are written, to the straight alpha ImGui's renderer blends.

#include <cstdint>

namespace ui {

struct Color {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    uint8_t a { 0 };

    static constexpr Color transparent() { return { 0, 0, 0, 0 }; }
    static constexpr Color white() { return { 255, 255, 255, 255 }; }
    static constexpr Color black() { return { 0, 0, 0, 255 }; }
    static constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) { return { r, g, b, 255 }; }
    // Premultiplied bytes as written, for example from a palette table.
    static constexpr Color premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return { r, g, b, a }; }
    // Straight colour and alpha, premultiplied here.
    static Color from_rgba_unmultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Black with the given alpha (premultiplied black stays black).
    static constexpr Color black_alpha(uint8_t a) { return { 0, 0, 0, a }; }
    static constexpr Color white_alpha(uint8_t a) { return { a, a, a, a }; }
    // 0xRRGGBBAA of premultiplied bytes.
    static constexpr Color hex(uint32_t v)
    {
        return { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
    }

    // All four bytes multiplied by f, rounded and clamped: the palette rule
    // for dimming, fading and brightening.
    Color scaled(float f) const;
    // Interpolates the four bytes.
    static Color lerp(Color from, Color to, float t);

    constexpr bool is_transparent() const { return a == 0 && r == 0 && g == 0 && b == 0; }
    constexpr bool operator==(Color const&) const = default;

    // The colour as ImGui's packed straight-alpha vertex colour.
    uint32_t to_vertex() const;
};

}
