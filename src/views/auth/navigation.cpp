#include "views/auth/navigation.h"

#include "app/text.h"

namespace ui {

void switch_sign_up_screen(app::App& app, bool show_sign_up)
{
    if (show_sign_up)
        app.sign_in_password.clear();
    else {
        app.sign_up_form.password.clear();
        app.sign_up_form.password_confirm.clear();
    }
    app.show_sign_up = show_sign_up;
    app.sign_in_error.reset();
    app.sign_up_error.reset();
}

void open_password_reset(app::App& app)
{
    app.reset_form = app::ResetForm { std::string(app::trim(app.sign_in_login)), std::nullopt };
    app.sign_in_password.clear();
    app.sign_in_error.reset();
}

void close_password_reset(app::App& app)
{
    app.reset_form.reset();
}

}
