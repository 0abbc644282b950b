#pragma once

// Moving between the signed-out screens. A password typed on a screen does
// not outlive the screen: leaving it empties its password fields.

#include "app/app.h"

namespace ui {

// The "Sign up" and "Sign in" links: shows or leaves the sign-up screen and
// clears both error boxes.
void switch_sign_up_screen(app::App& app, bool show_sign_up);
// "Forgot password?": a fresh reset screen with the typed login, trimmed.
void open_password_reset(app::App& app);
// "Back to login".
void close_password_reset(app::App& app);

}
