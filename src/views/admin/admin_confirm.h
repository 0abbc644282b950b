#pragma once

// The confirmation of a pending admin action: a modal dialog that names
// the action; confirming sends its request, Cancel, a click outside or
// Escape drops it. Nothing is sent before the user confirms.

#include "app/app.h"
#include "ui/core/ui.h"

#include <string>

namespace ui::admin {

enum class ConfirmStyle : std::uint8_t {
    Danger,
    Primary,
};

struct ConfirmText {
    std::string title;
    std::string message;
    std::string confirm;
    ConfirmStyle style { ConfirmStyle::Danger };
};

ConfirmText confirm_text(app::PendingAdminAction const& action);

// The dialog's width: the screen's less 84 within 220..420 when narrow,
// else 420.
float confirm_width(bool narrow, float screen_width);

void confirm_content(Ui& ui, float width, ConfirmText const& text, bool& confirmed);
void confirm_buttons(Ui& ui, ConfirmText const& text, bool& confirmed);

// Shows the dialog while app.account.pending_admin_action is present.
void admin_confirmation(app::App& app, Ui& ui);

}
