#pragma once

// Meshes the views build often: a rounded rectangle with a diagonal
// gradient, and a round picture cropped to its centre square. Both are kept
// in the context's mesh cache, so the reference stays valid until the frame
// ends.

#include "ui/core/paint/shapes.h"

namespace ui {

class Context;

// A rounded rectangle whose colour runs from `from` at the top-left corner
// to `to` at the bottom-right: each vertex gets t = (dx + dy) / (w + h),
// clamped, and the colour lerp(from, to, t) scaled by the vertex's
// anti-aliasing coverage, so the soft edge keeps fading out.
Mesh const& diagonal_gradient(Context& ctx, Rect rect, CornerRadii radii, Color from, Color to);

// A circle inscribed in `rect` showing a texture of width x height pixels,
// centred and cropped to a square so that it is never distorted.
Mesh const& round_image(Context& ctx, Rect rect, TextureId texture, int width, int height, Color tint = Color::white());

}
