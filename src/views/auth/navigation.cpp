/*
 * Moves between the signed-out screens by editing app.account alone: show_sign_up and reset_form
 * record the screen wanted, while passwords and errors left behind are cleared.
 */
#include "views/auth/navigation.h"

#include "app/text.h"

namespace ui {

void switch_sign_up_screen(app::App& app, bool show_sign_up)
{
    if (show_sign_up)
        app.account.sign_in_password.clear();
    else {
        app.account.sign_up_form.password.clear();
        app.account.sign_up_form.password_confirm.clear();
    }
    app.account.show_sign_up = show_sign_up;
    app.account.sign_in_error.reset();
    app.account.sign_up_error.reset();
}

void open_password_reset(app::App& app)
{
    // The login is copied, so sign_in_login keeps its untrimmed text for the return.
    app.account.reset_form = app::ResetForm { std::string(app::trim(app.sign_in_login)), std::nullopt };
    app.account.sign_in_password.clear();
    app.account.sign_in_error.reset();
}

void close_password_reset(app::App& app)
{
    app.account.reset_form.reset();
}

}
