#pragma once

// Three small widgets of the contacts views: the popup menu behind a
// contact row's More button, the inline nickname editor that stands in for
// a contact's row, and the round icon button of the person rows. The first
// two only put a ContactAction into their row's slot.

#include "app/app.h"
#include "ui/core/frame.h"
#include "ui/core/response.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"
#include "views/home/contact_action.h"

#include <string>

namespace home {

void contact_menu(ui::Ui& ui, ActionSlot& slot, records::ContactRow const& row);
// Edits `text` in place; Enter or the check saves, Escape or the cross
// cancels (a later one of these wins within a frame).
void nickname_editor(app::App& app, ui::Ui& ui, records::ContactRow const& row, std::string& text, ActionSlot& slot);

enum class Accent : std::uint8_t {
    No,
    Yes,
};
// A 32 × 32 round button; the caller attaches the hover text.
ui::Response row_icon_button(ui::Ui& ui, ui::icons::Icon icon, Accent accent);

// The nickname to show for a record: none when it is absent or blank, so a
// cleared nickname never stands in for the name.
std::optional<std::string_view> shown_nickname(records::ContactRow const& row);
// "Set nickname" or "Edit nickname".
std::string_view nickname_menu_label(records::ContactRow const& row);

}
