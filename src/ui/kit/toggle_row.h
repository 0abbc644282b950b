#pragma once

// A switch with its label, and the card surface views put content on.

#include "ui/core/geometry.h"
#include "ui/core/response.h"

#include <string_view>

namespace ui {
class Painter;
class Ui;
}

namespace ui::kit {

// Inverts `value` when the switch or its label is clicked.
Response toggle_row(Ui& ui, bool& value, std::string_view label);

// The shadow, base and tinted surface of a card with corners of 16.
void paint_card(Painter& painter, Rect rect);

}
