#pragma once

// The home dashboard while no conversation is open: the header card and
// the three columns (conversations, rooms, contacts), side by side in a
// wide area and one at a time behind a tab strip in a narrow one.

#include "app/app.h"
#include "ui/core/ui.h"
#include "util/function_ref.h"

#include <string_view>

namespace home {

using ColumnFn = util::FunctionRef<void(app::App&, ui::Ui&)>;

// Paints a card over `rect` and runs the column inside it, inset on all
// sides and clipped to the card. `place` names the position, so that each
// place keeps its own scroll positions.
void inset_child(ui::Ui& ui, ui::Rect rect, float inset, app::App& app, std::string_view place, ColumnFn column);

// The header card: the kit's card with the sheet colour on top.
void paint_header_card(ui::Painter& painter, ui::Rect rect);

}
