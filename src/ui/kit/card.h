#pragma once

// The card surface views put content on.

#include "ui/core/geometry.h"

namespace ui {
class Painter;
}

namespace ui::kit {

// The shadow, base and tinted surface of a card with corners of 16.
void paint_card(Painter& painter, Rect rect);

}
