// The password-reset screen: asks the service to mail a reset link, then
// shows only that the link is on its way.

#include "views/auth/choose_username.h"

#include "app/text.h"
#include "ui/core/frame.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "views/auth/auth_fields.h"
#include "views/auth/auth_screen.h"
#include "views/auth/navigation.h"
#include "views/root/links.h"

namespace ui {

namespace {

// True only when the form exists, has a result and that result is Sent. A form still waiting for
// its answer and a failed request both give false, which keeps the entry field on screen.
bool reset_sent(app::App const& app)
{
    return app.account.reset_form && app.account.reset_form->result
        && app.account.reset_form->result->kind == app::ResetOutcomeKind::Sent;
}

void reset_link_sent_note(Ui& ui)
{
    ui.set_width(ui.available_width());
    label_wrapped(ui, "If the account has an email address, a reset link is on its way. It works once, for one hour.",
        TextFormat::simple(13.5f, theme::weight::regular, theme::active_palette().success));
}

// Drawn after the form, so the form has finished with reset_form when a click here removes it,
// together with the typed login and the last result.
void back_to_login_link(app::App& app, Ui& ui)
{
    if (link_label(ui, "Back to login", 13.5f, theme::active_palette().accent_text))
        close_password_reset(app);
}

}

bool reset_enabled(app::App const& app, std::string const& login)
{
    // A login of spaces alone trims to nothing and keeps the button disabled.
    return !app.account.auth_busy && !app::trim(login).empty();
}

void reset_password_form(app::App& app, Ui& ui, bool sent, float content_width)
{
    auto const& p = theme::active_palette();
    // The nullopt arm makes this expression a temporary optional, so result is a copy whose life
    // the const reference extends to the end of the function.
    auto const& result = app.account.reset_form ? app.account.reset_form->result : std::nullopt;
    // A failure does not end the form: the box is drawn above the field and the user can try
    // again.
    if (result && result->kind == app::ResetOutcomeKind::Failed) {
        auth_error_box(ui, result->failure);
        ui.add_space(10);
    }
    if (sent) {
        Frame::none()
            .with_fill(p.success_soft)
            .with_rounding(CornerRadii::same(8))
            .with_inner_margin({ 12, 12, 9, 9 })
            .show(ui, [&](Ui& box) { reset_link_sent_note(box); });
        // Once the link is sent, the field and the button are left out, so this screen offers no
        // second request.
        return;
    }
    label_wrapped(ui,
        "Enter your email address or username. If the account has an email address, we'll send a link to choose a new password.",
        TextFormat::simple(14, theme::weight::regular, p.text_secondary));
    ui.add_space(14);
    // The field edits a local copy, which is written back right after it. Without a reset form the
    // field starts empty and the edit is kept for this frame only.
    std::string login = app.account.reset_form ? app.account.reset_form->login : std::string();
    Response field = auth_field(ui, "reset-login", login, "Email or username", Masked::No, auth_limit::login);
    if (app.account.reset_form)
        app.account.reset_form->login = login;
    bool submit = submitted_by_enter(ui, field);
    ui.add_space(14);
    bool enabled = reset_enabled(app, login);
    bool clicked
        = auth_main_button(ui, app.account.auth_busy ? "Sending\u2026" : "Send reset link", content_width, enabled);
    // Enter is checked against enabled here because it bypasses the button.
    if (clicked || (submit && enabled))
        app.request_password_reset();
}

void reset_password_page(app::App& app, Ui& ui, AuthColumn const& column)
{
    auto const& p = theme::active_palette();
    float x = column.content_width();
    ui.set_width(x);
    logo_badge(ui, 64);
    ui.add_space(18);
    label(ui, "Reset password", TextFormat::simple(24, theme::weight::bold, p.text));
    ui.add_space(8);
    bool sent = reset_sent(app);
    ui.vertical([&](Ui& form) {
        form.set_width(x);
        reset_password_form(app, form, sent, x);
    });
    ui.add_space(22);
    ui.vertical_centered([&](Ui& row) {
        row.set_width(x);
        back_to_login_link(app, row);
    });
}

}
