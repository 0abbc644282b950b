#pragma once

// The choose-username screen of an account without a username, and the
// password-reset screen: the parts their tests reach.

#include "app/app.h"
#include "ui/core/ui.h"

namespace ui {

// Not saving, terms accepted and a valid normalised username.
bool choose_username_enabled(app::App const& app);
void choose_username_form(app::App& app, Ui& ui, float content_width);
void sign_out_link(app::App& app, Ui& ui);

// Not busy and a login that is not blank.
bool reset_enabled(app::App const& app, std::string const& login);
void reset_password_form(app::App& app, Ui& ui, bool sent, float content_width);

}
