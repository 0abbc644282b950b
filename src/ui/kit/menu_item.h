#pragma once

// A row of a popup menu, the menus' frame, and the check box.

#include "ui/core/frame.h"
#include "ui/core/response.h"
#include "ui/kit/kit_paint.h"

#include <string_view>

namespace ui {
class Ui;
}

namespace ui::kit {

enum class Danger : uint8_t {
    No,
    Yes,
};

// True when the row was clicked; the click also closes the menu or popup
// the row is in.
bool menu_item(Ui& ui, Icon icon, std::string_view label, Danger danger = Danger::No);

// The frame of a popup menu: the surface, a strong border and a deep shadow.
Frame menu_frame();

// An 18 × 18 box that inverts `value` when clicked.
Response checkbox(Ui& ui, bool& value);

}
