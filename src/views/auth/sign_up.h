#pragma once

// The sign-up form's parts and the terms row the choose-username screen
// shares.

#include "app/app.h"
#include "ui/core/ui.h"

#include <string_view>

namespace ui {

// The button's rule: name, username and both passwords filled, not busy.
// The e-mail address and the terms box take no part.
bool sign_up_enabled(app::App const& app);
void sign_up_form(app::App& app, Ui& ui, float content_width);
// The check box with "I accept the" Terms of use "and have read the"
// Privacy notice; the links open the service's pages.
void terms_row(app::App& app, Ui& ui, bool& accepted);

}
