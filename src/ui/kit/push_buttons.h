#pragma once

// The three push buttons of the interface: primary (the accent gradient),
// secondary (outlined) and danger. Each allocates its own space and returns
// the toolkit's response.

#include "ui/core/color.h"
#include "ui/core/response.h"
#include "ui/kit/kit_paint.h"

#include <string_view>

namespace ui {
class Ui;
}

namespace ui::kit {

// Whether a button sizes itself to its content or takes a given width.
enum class Width : uint8_t {
    Fitted,
    Fixed,
};

enum class Enabled : uint8_t {
    No,
    Yes,
};

// The label size, horizontal padding and icon side a button of height `h`
// uses; primary and secondary buttons differ only in these numbers.
struct ButtonMetrics {
    float label_size;
    float padding;
    float icon_side;
};
ButtonMetrics primary_metrics(float height);
ButtonMetrics secondary_metrics(float height);

Response primary_button(Ui& ui, Icon icon, std::string_view label, float height, Width width_kind, float width,
    Enabled enabled = Enabled::Yes);
// `colour` is the colour of the icon and the label.
Response secondary_button(Ui& ui, Icon icon, std::string_view label, float height, Width width_kind, float width,
    Color colour);
Response danger_button(Ui& ui, std::string_view label, float height, Width width_kind, float width);

}
