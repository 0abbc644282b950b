#pragma once

#include "ui/core/color.h"
#include "ui/core/text/font_faces.h"

#include <cstdint>
#include <optional>

namespace ui {

// How a piece of text looks: the font (size in points, family, "wght"
// weight, slant), its colour and its spacing.
struct TextFormat {
    float size { 15 };
    FontFamily family { FontFamily::Proportional };
    uint16_t weight { 400 };
    bool italic { false };
    Color color { Color::white() };
    // Added after every character, in points (negative tightens).
    float letter_spacing { 0 };
    // The height of the rows this text sits in; the font's own line height
    // when absent. Extra height is shared above and below the text.
    std::optional<float> line_height;
    // A 1 px line under the text in the text's colour.
    bool underline { false };

    static TextFormat simple(float size, uint16_t weight, Color color)
    {
        TextFormat f;
        f.size = size;
        f.weight = weight;
        f.color = color;
        return f;
    }
    bool operator==(TextFormat const&) const = default;
};

}
