// The sections after "My profile": Appearance, Account, On this computer,
// the narrow "Sign out" and the legal links. Each change takes effect and
// is saved at once; only the profile fields wait for Save.

#include "views/settings/settings_page.h"
#include "views/settings/settings_rules.h"

#include "ui/core/frame.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/sections.h"
#include "ui/kit/toggle_row.h"
#include "views/root/links.h"
#include "views/root/theme_picker.h"

#include <functional>

namespace ui {

namespace {

using icons::Icon;

using EntryButton = std::function<bool(Ui&)>;

// Called before each section and before the legal links, never after the last, so the page does
// not end in a divider.
void section_break(Ui& ui)
{
    ui.add_space(22);
    kit::divider(ui);
    ui.add_space(18);
}

// Shared by the stacked and the side-by-side form. The gap of 3 between title and description is
// added here, so the row form sets its item spacing to 0.
void entry_text(Ui& ui, std::string_view title, std::string_view description)
{
    auto const& p = theme::active_palette();
    label(ui, title, TextFormat::simple(14.5f, theme::weight::semibold, p.text));
    ui.add_space(3);
    label_wrapped(ui, description, TextFormat::simple(13, theme::weight::regular, p.text_muted));
}

bool download_my_data_button(Ui& ui)
{
    return kit::secondary_button(ui, Icon::Download, "Download", 36, kit::Width::Fitted, 0,
        theme::active_palette().text)
        .clicked;
}

bool delete_account_button(Ui& ui)
{
    return kit::danger_button(ui, "Delete\u2026", 36, kit::Width::Fitted, 0).clicked;
}

// An Account entry: the text with its button beside it, or under it in a
// narrow column. True when the button was clicked.
bool account_entry(Ui& ui, std::string_view title, std::string_view description, EntryButton const& button)
{
    // The button is handed in as a callback because its place differs: under the text in a narrow
    // column, in the right part of the row otherwise. Both paths pass its click back unchanged.
    if (account_entry_form(ui.available_width()) == EntryForm::Stacked) {
        entry_text(ui, title, description);
        ui.add_space(8);
        return button(ui);
    }
    return settings_action_row(ui, title, description, button);
}

void appearance_section(app::App& app, Ui& ui)
{
    settings_section_header(ui, Icon::Palette, "Appearance");
    label(ui, "Applies on every device you sign in on.",
        TextFormat::simple(13.5f, theme::weight::regular, theme::active_palette().text_secondary));
    ui.add_space(12);
    // The picker applies and saves a click itself, so there is no result to handle here.
    theme_picker(app, ui);
}

void account_section(app::App& app, Ui& ui)
{
    settings_section_header(ui, Icon::User, "Account");
    // The two clicks are only noted while the entries are drawn and acted on below, when both are
    // already laid out.
    bool download = account_entry(ui, "Download my data",
        "Your profile, contacts, rooms, messages and tasks, as one file.", download_my_data_button);
    ui.add_space(14);
    bool remove = account_entry(ui, "Delete account",
        "Your account is removed for good. What you wrote in rooms and conversations stays, under \u201cDeleted "
        "user\u201d.",
        delete_account_button);
    if (download) {
        // Cancelling the dialog sends nothing and shows nothing.
        app.export_my_data();
        ui.ctx().request_repaint();
    }
    if (remove) {
        open_delete_panel(app.account.profile_form);
        ui.ctx().request_repaint();
    }
    // Read after the click has been handled, so a panel that it opened can appear in this same
    // frame.
    if (app.account.profile_form.delete_dialog_open) {
        ui.add_space(14);
        delete_account_panel(app, ui);
    }
}

void close_to_tray_note(Ui& ui)
{
    // The margin puts the text under the toggle's label.
    Frame::none().with_inner_margin({ 46, 0, 0, 0 }).show(ui, [](Ui& note) {
        label_wrapped(note,
            "Messages keep arriving and notifications keep working when the window is closed. Quit from the tray "
            "icon to stop it completely.",
            TextFormat::simple(12.5f, theme::weight::regular, theme::active_palette().text_muted));
    });
}

void device_section(app::App& app, Ui& ui)
{
    settings_section_header(ui, Icon::Settings, "On this computer");
    // The toggle works on a local copy; the config is written and saved only in a frame where it
    // changed.
    bool tray = app.config.close_to_tray;
    if (kit::toggle_row(ui, tray, "Keep running in the notification area").changed) {
        app.config.close_to_tray = tray;
        app.desktop().save_config(app.config);
    }
    ui.add_space(4);
    close_to_tray_note(ui);
    ui.add_space(12);
    // The copy holds what was asked for, not what was achieved. Switching on sets it to true; if
    // set_autostart then answers false, the config stays false and the next frame draws the toggle
    // off.
    bool start = app.config.start_with_system;
    if (kit::toggle_row(ui, start, "Start Moravine when I sign in").changed) {
        // The toggle shows what is on disk afterwards, so a failed write
        // flips it back.
        app.config.start_with_system
            = app.desktop().set_autostart(start ? app::AutostartChoice::On : app::AutostartChoice::Off);
        // Saved after set_autostart has answered, so the config file holds the outcome and not the
        // wish.
        app.desktop().save_config(app.config);
        // The toggle was already drawn in this frame with the requested state; another frame shows
        // the real one.
        ui.ctx().request_repaint();
    }
}

}

bool settings_action_row(Ui& ui, std::string_view title, std::string_view description, EntryButtonRef button)
{
    return ui.horizontal([&](Ui& row) {
        // Keeps 170 points free for the button: a row of 600 gives the text 430. The text's height
        // starts at 0 and grows with the wrapped description.
        float width = row.available_width() - 170;
        row.allocate_ui_with_layout({ width, 0 }, Layout::top_down(Align::Min), [&](Ui& text) {
            text.set_width(width);
            text.set_item_spacing_y(0);
            entry_text(text, title, description);
        });
        // Laying out from the right puts the button against the row's right edge whatever its
        // width. Its click travels out through both callbacks as the return value.
        return row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) { return button(right); });
    });
}

void account_and_device_sections(app::App& app, Ui& ui, Narrow narrow)
{
    section_break(ui);
    appearance_section(app, ui);
    section_break(ui);
    account_section(app, ui);
    section_break(ui);
    device_section(app, ui);
    // Only the narrow page has its own "Sign out", with a divider that is left out along with it.
    if (narrow == Narrow::Yes) {
        section_break(ui);
        auto const signed_out = kit::danger_button(ui, "Sign out", 44, kit::Width::Fixed, ui.available_width());
        if (signed_out.clicked) {
            // The page is closed before the sign-out, so closing it still runs with the account
            // signed in.
            close_settings_page(app);
            app.sign_out();
            ui.ctx().request_repaint();
        }
    }
    section_break(ui);
    legal_links(app, ui);
    ui.add_space(6);
}

}
