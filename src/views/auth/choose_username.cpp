// The choose-username screen: one field with its availability line, the
// terms, "Continue" and "Sign out".

#include "views/auth/choose_username.h"

#include "app/user_text.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "views/auth/auth_fields.h"
#include "views/auth/auth_screen.h"
#include "views/auth/sign_up.h"
#include "views/root/links.h"

namespace ui {

// Enter and the button both go through this rule in choose_username_form, so neither can submit
// what the other refuses.
bool choose_username_enabled(app::App const& app)
{
    // A normalised copy is judged, and the field keeps what was typed. The two flags come first,
    // so the name is looked at only when they allow a submit.
    return !app.account.username_saving && app.account.username_terms_accepted
        && app::is_valid_username(app::normalize_username(app.account.username_input));
}

void sign_out_link(app::App& app, Ui& ui)
{
    if (link_label(ui, "Sign out", 13, theme::active_palette().text_muted))
        app.sign_out();
}

void choose_username_form(app::App& app, Ui& ui, float content_width)
{
    Response field
        = auth_field(ui, "pick-username", app.account.username_input, "Username", Masked::No, auth_limit::username);
    // Called on each frame, after the field has taken this frame's typing and before the hint line
    // reads username_hint, so a hint set here is drawn at once.
    app.check_username_available();
    bool submit = submitted_by_enter(ui, field);
    ui.add_space(8);
    username_hint_line(ui, app.account.username_hint, app.account.username_hint_ok);
    ui.add_space(6);
    ui.horizontal_wrapped([&](Ui& row) { terms_row(app, row, app.account.username_terms_accepted); });
    ui.add_space(16);
    // Worked out after the field and the terms row, since both can change their values in this
    // frame. Ticking the box therefore enables the button in the frame of the click.
    bool enabled = choose_username_enabled(app);
    bool clicked
        = auth_main_button(ui, app.account.username_saving ? "Saving\u2026" : "Continue", content_width, enabled);
    // Enter does not pass through the button, so it needs the enabled test of its own.
    if (clicked || (submit && enabled))
        app.submit_username();
    ui.add_space(14);
    ui.vertical_centered([&](Ui& row) { sign_out_link(app, row); });
}

void choose_username_page(app::App& app, Ui& ui, AuthColumn const& column)
{
    auto const& p = theme::active_palette();
    float x = column.content_width();
    ui.set_width(x);
    logo_badge(ui, 64);
    ui.add_space(18);
    label(ui, "Choose a username", TextFormat::simple(24, theme::weight::bold, p.text));
    ui.add_space(6);
    label_wrapped(ui, "This is how others find and add you. Letters, digits, dot and underscore \u2014 no spaces.",
        TextFormat::simple(14, theme::weight::regular, p.text_secondary));
    ui.add_space(22);
    ui.vertical([&](Ui& form) {
        form.set_width(x);
        choose_username_form(app, form, x);
    });
}

}
