// The sign-up screen: name, username with its availability line, optional
// e-mail address, the password twice, the terms, the browser sign-in and
// the way back to the sign-in screen.

#include "views/auth/sign_up.h"

#include "app/text.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/menu_item.h"
#include "ui/kit/palette.h"
#include "views/auth/auth_fields.h"
#include "views/auth/auth_screen.h"
#include "views/root/links.h"

#include <array>

namespace ui {

bool sign_up_enabled(app::App const& app)
{
    auto const& form = app.account.sign_up_form;
    // The two passwords are only checked for being filled, not for being equal, so differing ones
    // leave the button enabled. Name and username are trimmed first, while spaces count as
    // password characters.
    return !app.account.auth_busy && !app::trim(form.name).empty() && !app::trim(form.username).empty()
        && !form.password.empty() && !form.password_confirm.empty();
}

// Works on the caller's flag through the reference, so the same row serves
// sign_up_form.accept_terms here and username_terms_accepted on the choose-username screen.
void terms_row(app::App& app, Ui& ui, bool& accepted)
{
    auto const& p = theme::active_palette();
    auto format = TextFormat::simple(13, theme::weight::regular, p.text_secondary);
    // The sentence is built from separate labels and links, so the gap between them is set to
    // about the width of a space.
    ui.set_item_spacing_x(4);
    kit::checkbox(ui, accepted).test_id("accept-terms");
    ui.add_space(4);
    label(ui, "I accept the", format);
    if (link_label(ui, "Terms of use", 13, p.accent_text))
        app.desktop().open_url(terms_url(app));
    label(ui, "and have read the", format);
    if (link_label(ui, "Privacy notice", 13, p.accent_text))
        app.desktop().open_url(privacy_url(app));
}

void sign_up_form(app::App& app, Ui& ui, float content_width)
{
    auto const& p = theme::active_palette();
    auto& form = app.account.sign_up_form;
    Response name = auth_field(ui, "sign-up-name", form.name, "Name", Masked::No, auth_limit::name);
    ui.add_space(10);
    Response username = auth_field(ui, "sign-up-username", form.username, "Username", Masked::No, auth_limit::username);
    // Placed between the field and its hint line: it sees this frame's typing, and a hint it sets
    // is drawn in the same frame.
    app.check_signup_username();
    ui.add_space(6);
    username_hint_line(ui, app.account.sign_up_username_hint, app.account.sign_up_username_hint_ok);
    ui.add_space(6);
    Response email = auth_field(ui, "sign-up-email", form.email, "Email (optional)", Masked::No, auth_limit::login);
    ui.add_space(6);
    label_wrapped(ui, "Optional \u2014 lets you reset a forgotten password. You sign in with your username.",
        TextFormat::simple(12.5f, theme::weight::regular, p.text_muted));
    ui.add_space(10);
    Response password = auth_field(ui, "sign-up-password", form.password, "Password", Masked::Yes, auth_limit::password);
    ui.add_space(10);
    Response confirm = auth_field(ui, "sign-up-confirm", form.password_confirm, "Confirm password", Masked::Yes,
        auth_limit::password);

    // Enter moves on to the next field; in the last one it submits.
    bool submit = false;
    if (ui.input().key_pressed(Key::Enter)) {
        // Each entry pairs a field with the id of the one that follows it. Enter in the username
        // field finds username.lost_focus, moves the focus to "sign-up-email" and leaves submit
        // false. A field added to the form needs an entry here and a change to its predecessor's
        // target.
        std::array<std::pair<Response const*, std::string_view>, 4> const chain { {
            { &name, "sign-up-username" },
            { &username, "sign-up-email" },
            { &email, "sign-up-password" },
            { &password, "sign-up-confirm" },
        } };
        bool moved = false;
        for (auto const& [field, next] : chain) {
            if (field->lost_focus) {
                move_focus(ui, next);
                moved = true;
                break;
            }
        }
        // The confirm field is not in the chain, as nothing follows it. Enter pressed while no
        // field had focus moves nothing and submits nothing.
        submit = !moved && confirm.lost_focus;
        if (submit)
            ui.ctx().request_repaint();
    }

    ui.add_space(14);
    ui.horizontal_wrapped([&](Ui& row) { terms_row(app, row, form.accept_terms); });

    // The form's own error takes precedence, and sign_in_error is shown only when there is none.
    // This is why switch_sign_up_screen clears both: an old sign-in error would otherwise appear
    // here.
    auto const& error = app.account.sign_up_error ? app.account.sign_up_error : app.account.sign_in_error;
    if (error) {
        ui.add_space(12);
        auth_error_box(ui, *error);
    }

    ui.add_space(16);
    // Read after all the fields have been drawn, so it judges this frame's text.
    bool enabled = sign_up_enabled(app);
    bool clicked = auth_main_button(
        ui, app.account.auth_busy ? "Creating your account\u2026" : "Sign up", content_width, enabled);
    // A click or an allowed Enter leads to one call, even if both happen in the same frame.
    if (clicked || (submit && enabled))
        app.submit_sign_up();

    provider_sign_in(app, ui, content_width, "Sign up with Google");
}

void sign_up_page(app::App& app, Ui& ui, AuthColumn const& column)
{
    auto const& p = theme::active_palette();
    float x = column.content_width();
    ui.set_width(x);
    logo_badge(ui, 64);
    ui.add_space(18);
    label(ui, "Sign up", TextFormat::simple(24, theme::weight::bold, p.text));
    ui.add_space(6);
    label(ui, "Create your Moravine account", TextFormat::simple(14.5f, theme::weight::regular, p.text_secondary));
    ui.add_space(24);
    ui.vertical([&](Ui& form) {
        form.set_width(x);
        sign_up_form(app, form, x);
    });
    ui.add_space(22);
    // The way back is hidden while a request runs, so this link cannot switch screens in the
    // middle of it. The space below is added either way.
    if (!app.account.auth_busy)
        question_link_row(app, ui, x, "Already have an account?", "Sign in", false);
    ui.add_space(14);
    ui.vertical_centered([&](Ui& footer) {
        footer.set_width(x);
        legal_links(app, footer);
    });
}

}
