#pragma once

// The product's name drawn in the accent gradient, and text shortened with
// an ellipsis to fit a width.

#include "ui/core/color.h"
#include "ui/core/response.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class Context;
class Ui;
}

namespace ui::kit {

// "Moravine", each letter a step from the gradient's start to its end.
Response wordmark(Ui& ui, float size);

// `text` when it fits in `max_width` at that size and weight; otherwise its
// longest prefix that fits together with "…", followed by "…".
std::string elide(Context& ctx, std::string_view text, float size, uint16_t weight, float max_width);

// A label of elide()'s result.
Response elided_label(Ui& ui, std::string_view text, float size, uint16_t weight, Color colour, float max_width);

}
