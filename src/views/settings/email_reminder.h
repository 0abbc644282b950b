#pragma once

// The e-mail reminder banner's parts; draw_root decides when it shows.

#include "app/app.h"
#include "ui/core/ui.h"

#include <cstdint>

namespace ui {

inline constexpr std::int64_t email_reminder_snooze_seconds = 7 * 24 * 60 * 60;

enum class EmailReminderChoice : std::uint8_t {
    None,
    Snooze,
    AddEmail,
};

// Hides the banner for a week from `now_unix`, on every account of this
// computer, and saves the setting.
void snooze_email_reminder(app::App& app, std::int64_t now_unix);

void email_reminder_row(Ui& ui);
EmailReminderChoice email_reminder_actions(Ui& ui);
void email_reminder_text(Ui& ui);

}
