#pragma once

// A switch with its label.

#include "ui/core/geometry.h"
#include "ui/core/response.h"

#include <string_view>

namespace ui {
class Ui;
}

namespace ui::kit {

// Inverts `value` when the switch or its label is clicked.
Response toggle_row(Ui& ui, bool& value, std::string_view label);

}
