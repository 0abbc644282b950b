#pragma once

// The block shown where a list has nothing to show: a round icon badge, a
// title and a short explanation, centred in the available width.

#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <string_view>

namespace home {

// The body wraps within this width at most.
inline constexpr float empty_state_text_width = 240;

void empty_state(ui::Ui& ui, ui::icons::Icon icon, std::string_view title, std::string_view body);

}
