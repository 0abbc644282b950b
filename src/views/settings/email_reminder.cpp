// The banner that asks an account without an e-mail address to add one,
// with "Add email" and a close button that puts it away for a week.

#include "views/settings/email_reminder.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "views/root/root.h"
#include "views/root/screens.h"

namespace ui {

void snooze_email_reminder(app::App& app, std::int64_t now_unix)
{
    app.config.email_reminder_snoozed_until = now_unix + email_reminder_snooze_seconds;
    // A failed save is not reported; the snooze holds until the program ends.
    app.desktop().save_config(app.config);
}

void email_reminder_row(Ui& ui)
{
    auto const& p = theme::active_palette();
    auto [cell, response] = ui.allocate_exact_size({ 32, 32 }, Sense::hover());
    if (!ui.is_rect_visible(cell))
        return;
    ui.painter().circle_filled(cell.center(), 16, p.accent_soft);
    icons::paint_icon(ui.painter(), cell.shrink(8), icons::Icon::Mail, p.accent_text);
}

void email_reminder_text(Ui& ui)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_y(0);
    label(ui, "Add an email address", TextFormat::simple(13.5f, theme::weight::bold, p.text));
    label_wrapped(ui, "Without one, a forgotten password can't be reset.",
        TextFormat::simple(12.5f, theme::weight::regular, p.text_secondary));
}

EmailReminderChoice email_reminder_actions(Ui& ui)
{
    auto const& p = theme::active_palette();
    EmailReminderChoice choice = EmailReminderChoice::None;
    ui.with_layout(Layout::right_to_left(Align::Center), [&](Ui& row) {
        if (icons::round_icon_button(row, icons::Icon::X, 26, p.text_muted).on_hover_text("Close").clicked)
            choice = EmailReminderChoice::Snooze;
        if (kit::secondary_button(row, kit::no_icon, "Add email", 32, kit::Width::Fitted, 0, p.text).clicked)
            choice = EmailReminderChoice::AddEmail;
        row.with_layout(Layout::top_down(Align::Min), [](Ui& text) { email_reminder_text(text); });
    });
    return choice;
}

void email_reminder(app::App& app, Ui& ui)
{
    EmailReminderChoice choice = ui.horizontal([&](Ui& row) {
        email_reminder_row(row);
        return email_reminder_actions(row);
    });
    switch (choice) {
    case EmailReminderChoice::None:
        return;
    case EmailReminderChoice::Snooze:
        snooze_email_reminder(app, unix_now(app));
        break;
    case EmailReminderChoice::AddEmail:
        // The page fills its form on its first frame.
        app.account.settings_open = true;
        break;
    }
    ui.ctx().request_repaint();
}

}
