#pragma once

// The sign-in form's parts, for the screen and its tests.

#include "app/app.h"
#include "ui/core/ui.h"

namespace ui {

// The button's rule, which Enter obeys too.
bool sign_in_enabled(app::App const& app);
void sign_in_form(app::App& app, Ui& ui, float content_width);
void forgot_password_row(app::App& app, Ui& ui);

}
