#pragma once

// Captions, section headers and the divider that structure lists and
// settings pages.

#include "ui/core/color.h"
#include "ui/core/response.h"
#include "ui/core/text/layout_job.h"
#include "ui/kit/kit_paint.h"

#include <string_view>

namespace ui {
class Ui;
}

namespace ui::kit {

// A caption: the text upper-cased, bold, spaced by a tenth of the size.
LayoutJob section_label(std::string_view text, float size, Color colour);

// An accent icon and a muted caption in a row.
Response section_header(Ui& ui, Icon icon, std::string_view title);

// A thin line across the available width, 9 high with the line in the middle.
void divider(Ui& ui);

}
