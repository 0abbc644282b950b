// The sign-in screen: login and password, "Forgot password?", the browser
// sign-in, the link to the sign-up screen and the legal footer.

#include "views/auth/auth_fields.h"
#include "views/auth/auth_screen.h"
#include "views/auth/sign_in.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "views/auth/navigation.h"
#include "views/root/links.h"

namespace ui {

bool sign_in_enabled(app::App const& app)
{
    // The login is trimmed but the password is not: a password of spaces counts as filled, a login
    // of spaces does not.
    return !app.account.auth_busy && !app::trim(app.sign_in_login).empty() && !app.account.sign_in_password.empty();
}

void forgot_password_row(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    std::string_view text = "Forgot password?";
    auto& ctx = ui.ctx();
    // The text is laid out twice because its colour depends on hover, hover needs the rectangle,
    // and the rectangle needs the width. This first layout only measures, and colour does not
    // alter the width.
    float w = ctx.layout_simple(text, TextFormat::simple(13, theme::weight::regular, p.text_muted), 400)->size().x;
    Rect rect = ui.allocate_space({ w, 18 });
    Response response = ui.interact(rect, Id::make("forgot-password"), Sense::click_only());
    Color c = response.hovered ? p.accent_text : p.text_muted;
    auto galley = ctx.layout_simple(text, TextFormat::simple(13, theme::weight::regular, c), 400);
    ui.painter().galley({ rect.left(), rect.center().y - galley->size().y / 2 }, galley);
    if (response.hovered) {
        // The row is 18 high, so 9 below its centre puts the underline on its bottom edge.
        ui.painter().hline(rect.left(), rect.right(), rect.center().y + 9, Stroke { 1, c });
        response.on_hover_cursor(Cursor::PointingHand);
    }
    if (response.clicked) {
        // This also empties the password and the sign-in error, after sign_in_form has already
        // drawn the password field. The repaint shows the change without waiting for more input.
        open_password_reset(app);
        ui.ctx().request_repaint();
    }
}

void sign_in_form(app::App& app, Ui& ui, float content_width)
{
    Response login = auth_field(ui, "sign-in-email", app.sign_in_login, "Email or username", Masked::No, auth_limit::login);
    ui.add_space(10);
    Response password = auth_field(ui, "sign-in-password", app.account.sign_in_password, "Password", Masked::Yes,
        auth_limit::password);
    ui.add_space(6);
    ui.with_layout(Layout::right_to_left(Align::Min), [&](Ui& row) { forgot_password_row(app, row); });

    bool submit = false;
    if (ui.input().key_pressed(Key::Enter)) {
        // Enter makes a field give up focus, so the key together with lost_focus tells which field
        // it was pressed in.
        if (password.lost_focus)
            submit = true;
        else if (login.lost_focus) {
            // Enter in the login field goes on to an empty password. If the password is already
            // filled, it submits straight away.
            if (app.account.sign_in_password.empty())
                move_focus(ui, "sign-in-password");
            else
                submit = true;
        }
    }
    // The button's label is chosen before submit_sign_in runs, so a busy state set there can show
    // only in the next frame, which is requested here.
    if (submit)
        ui.ctx().request_repaint();

    if (app.account.sign_in_error) {
        ui.add_space(10);
        auth_error_box(ui, *app.account.sign_in_error);
    }

    ui.add_space(14);
    bool enabled = sign_in_enabled(app);
    bool clicked = auth_main_button(ui, app.account.auth_busy ? "Signing in\u2026" : "Sign in", content_width, enabled);
    // The Enter path needs its own enabled test: pressing it in an empty password field sets
    // submit too.
    if (clicked || (submit && enabled))
        app.submit_sign_in();

    provider_sign_in(app, ui, content_width, "Continue with Google");
}

void sign_in_page(app::App& app, Ui& ui, AuthColumn const& column)
{
    auto const& p = theme::active_palette();
    float x = column.content_width();
    ui.set_width(x);
    logo_badge(ui, 64);
    ui.add_space(18);
    kit::wordmark(ui, 30);
    ui.add_space(6);
    label(ui, "Sign in to your conversations", TextFormat::simple(14.5f, theme::weight::regular, p.text_secondary));
    ui.add_space(24);
    ui.vertical([&](Ui& form) {
        form.set_width(x);
        sign_in_form(app, form, x);
    });
    ui.add_space(22);
    question_link_row(app, ui, x, "Don't have an account?", "Sign up", true);
    ui.add_space(14);
    ui.vertical_centered([&](Ui& footer) {
        footer.set_width(x);
        legal_links(app, footer);
    });
}

}
