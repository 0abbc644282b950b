#pragma once

// Turns a layer's recorded shapes into an ImGui draw list: anti-aliased
// fills and strokes from ImGui's tessellator, our own paths for per-corner
// radii and feathered blur, and text written straight from the galleys'
// glyph quads.

#include "ui/core/paint/shapes.h"

struct ImDrawList;

namespace ui {

class Context;
class FontAtlas;
struct LayerShapes;

struct TessellationParams {
    FontAtlas* atlas { nullptr };
    // For the textures of colour emoji; none are painted without it.
    Context* ctx { nullptr };
    float pixels_per_point { 1 };
    // Set when some text could not be painted completely (its glyphs are
    // baked only after this frame).
    bool text_incomplete { false };
};

void tessellate_layer(LayerShapes const& layer, ImDrawList& list, TessellationParams& params);

// Tessellates one rectangle shape (anti-aliased, no texture) into a mesh of
// vertices with the atlas's white texture coordinate; gradient fills recolour
// the vertices of such a mesh by position and keep their coverage.
Mesh tessellate_rect(Context& ctx, RectShape const& shape);

}
