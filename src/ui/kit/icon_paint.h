#pragma once

// Painting icons: SVG icons are rasterised by the UI core's texture cache at
// the exact pixel size they are shown at, once per (name, size), and then
// painted as one tinted textured rectangle.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/kit/icon.h"

namespace ui {
class Painter;
}

namespace ui::icons {

// Paints `icon` stretched over `rect`, its white strokes multiplied by
// `tint`. An icon that is not rasterised yet paints nothing and asks for
// another frame; one that fails to load is logged and paints nothing.
void paint_icon(Painter& painter, Rect rect, Icon icon, Color tint);

// The icons drawn from painter shapes; only the brand mark is one.
void paint_drawn_icon(Painter& painter, Rect rect, Icon icon, Color tint);

}
