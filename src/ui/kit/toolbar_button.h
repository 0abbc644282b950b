#pragma once

// The icon tool button of headers: an icon, an optional label and an
// optional count badge at its top-right corner.

#include "ui/core/color.h"
#include "ui/core/response.h"
#include "ui/kit/kit_paint.h"

#include <optional>
#include <string_view>

namespace ui {
class Ui;
}

namespace ui::kit {

enum class Badge : uint8_t {
    Accent = 0,
    Warning = 1,
    None = 2,
};

struct ToolbarButton {
    Icon icon { no_icon };
    // Drawn as if hovered: the toggle of an open section.
    bool active { false };
    // Text right of the icon, none for an icon alone.
    std::string_view label;
    // The label's colour; the content colour when absent.
    std::optional<Color> colour;
    uint64_t count { 0 };
    Badge badge { Badge::None };
    float size { 34 };
};

Response toolbar_button(Ui& ui, ToolbarButton const& button);

}
