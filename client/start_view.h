#pragma once

// What the window shows until the views are built: the brand mark, the name
// and one status line, drawn with the UI core.

#include "ui/core/context.h"
#include "ui/core/ui.h"

#include <string_view>

namespace client {

void draw_start_view(ui::Context& ctx, ui::Ui& root, std::string_view status);

}
