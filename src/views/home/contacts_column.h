#pragma once

// The contacts column: My contacts or Find people, the field of the mode
// shown, the list, and afterwards the one action its widgets asked for.

#include "app/app.h"
#include "ui/core/ui.h"
#include "views/home/contact_action.h"

namespace home {

void contacts_column(app::App& app, ui::Ui& ui);
// The list of the current mode; fills the slot.
void contacts_body(app::App& app, ui::Ui& ui, ActionSlot& slot);

}
