// The confirmation panel under "Delete account": the password, or for an
// account without one its username, proves the request.

#include "views/settings/settings_page.h"
#include "views/settings/settings_rules.h"

#include "ui/core/frame.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/text_field.h"
#include "views/auth/auth_fields.h"

#include <string>

namespace ui {

namespace {

// Only the hint in the empty field, not the value that is checked. An account named "sam" without
// a password sees "@sam"; before the user record is there, or when it has no username, the plain
// word is shown.
std::string confirm_hint(app::App const& app, bool needs_password)
{
    if (needs_password)
        return "Password";
    if (app.account.me && app.account.me->username)
        return "@" + *app.account.me->username;
    return "Username";
}

// What one frame of the panel asks for. The dialog only reports it; delete_account_panel decides
// and acts.
struct DeleteChoice {
    bool submit { false };
    bool cancel { false };
};

DeleteChoice delete_account_actions(Ui& ui, bool deleting)
{
    DeleteChoice choice;
    // A row of the buttons' height: a right-to-left layout over the rest of
    // an open-ended column would centre them far below.
    ui.allocate_ui_with_layout({ ui.available_width(), 38 }, Layout::right_to_left(Align::Center), [&](Ui& row) {
        // In a right-to-left row the first button added is the rightmost, so "Cancel" ends up to
        // the left of the delete button. A running deletion changes only the label here;
        // delete_can_submit decides whether a click counts.
        choice.submit = kit::danger_button(row, deleting ? "Deleting\u2026" : "Delete my account", 38,
            kit::Width::Fitted, 0)
                            .clicked;
        choice.cancel = kit::secondary_button(row, kit::no_icon, "Cancel", 38, kit::Width::Fitted, 0,
            theme::active_palette().text)
                            .clicked;
    });
    return choice;
}

DeleteChoice delete_account_dialog(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    auto& form = app.account.profile_form;
    bool needs_password = delete_needs_password(app);
    // Stretches the content to the full column, so the coloured frame around it does not shrink to
    // the text.
    ui.set_min_width(ui.available_width());
    ui.set_item_spacing_y(0);
    label_wrapped(ui,
        needs_password ? "This cannot be undone. To confirm, enter your password."
                       : "This cannot be undone. To confirm, type your username.",
        TextFormat::simple(13.5f, theme::weight::regular, p.text));
    ui.add_space(10);
    // One field serves both proofs: a password is masked and has its own length limit, while a
    // username stays readable.
    kit::TextFieldOptions options { .height = 44,
        .corner_radius = 12,
        .password = needs_password,
        .char_limit = needs_password ? auth_limit::password : auth_limit::username };
    Response field = kit::text_field(ui, Id::make(settings_id::delete_confirm), form.delete_input,
        confirm_hint(app, needs_password), options);
    field.test_id(settings_id::delete_confirm);
    // Pressing Enter makes a single-line field give up focus. Asking for both keeps an Enter
    // pressed elsewhere, or a click outside the field, from submitting the deletion.
    bool enter = field.lost_focus && ui.input().key_pressed(Key::Enter);
    if (!form.delete_error.empty()) {
        ui.add_space(6);
        label_wrapped(ui, form.delete_error, TextFormat::simple(12.5f, theme::weight::regular, p.danger));
    }
    ui.add_space(12);
    DeleteChoice choice = delete_account_actions(ui, form.deleting);
    // Joined after the buttons are drawn, because their result replaces the whole choice.
    choice.submit = choice.submit || enter;
    return choice;
}

}

void delete_account_panel(app::App& app, Ui& ui)
{
    auto const& p = theme::active_palette();
    // Filled by the callback, which runs inside show, so it is complete when it is read below.
    // Cancel is tested first and wins if both arrive in one frame.
    DeleteChoice choice;
    Frame::none()
        .with_fill(p.danger_soft)
        .with_stroke(Stroke { 1, p.danger.scaled(0.35f) })
        .with_inner_margin(Margin::same(16))
        .with_rounding(CornerRadii::same(12))
        .show(ui, [&](Ui& box) { choice = delete_account_dialog(app, box); });
    // Cancel does not stop a request in flight; its answer still arrives.
    if (choice.cancel) {
        close_delete_panel(app.account.profile_form);
        ui.ctx().request_repaint();
    } else if (choice.submit && delete_can_submit(app.account.profile_form)) {
        app.submit_account_deletion();
        ui.ctx().request_repaint();
    }
}

}
