#pragma once

// What the themes paint themselves: the window backdrop with its soft
// glows, the diagonal gradient of accent-coloured widgets and the flat
// colour of the user's own bubbles.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/paint/shapes.h"

#include <cstdint>

namespace ui {
class Context;
class Painter;
}

namespace ui::theme {

// The midpoint of the active palette's own-bubble gradient, where a single
// colour stands for it.
Color own_bubble_fill();

// A rounded rectangle filled with a gradient from `from` at the top-left to
// `to` at the bottom-right. One radius for all corners; 255 makes a pill.
void gradient_rect(Painter& painter, Rect rect, uint8_t corner_radius, Color from, Color to);

// The window background and the active palette's glows over `rect`.
void paint_backdrop(Painter& painter, Rect rect);

// The mesh of one glow centred at `center`: a centre vertex and 12 rings of
// 48 vertices fading out to transparent at 0.6 of the radii.
Mesh glow_mesh(Vec2 center, Vec2 radii, Color color);

}
