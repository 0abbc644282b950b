#pragma once

// The two small buttons made of an icon alone: a round one of any size and
// the square 28 × 28 tool button with a tooltip.

#include "ui/core/color.h"
#include "ui/core/response.h"
#include "ui/kit/icon.h"

#include <string_view>

namespace ui {
class Ui;
}

namespace ui::icons {

enum class Tone : uint8_t {
    Normal,
    // Destructive actions: a danger-coloured icon and fill when hovered.
    Danger,
};

// A round button of `size` × `size`: a faint disc while hovered, and the
// icon at half the size in the middle.
Response round_icon_button(Ui& ui, Icon icon, float size, Color tint);

// A square 28 × 28 button with a 15 × 15 icon, muted at rest and strong
// while hovered, with `hover_text` as its tooltip.
Response icon_button(Ui& ui, Icon icon, Tone tone, std::string_view hover_text);

}
