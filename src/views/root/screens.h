#pragma once

// The screens and panels draw_root places, one function each; every one is
// defined in its view's own folder.

#include "app/app.h"
#include "ui/core/ui.h"

namespace ui {

// The full-window call screen (inside a 24-point margin).
void call_screen(app::App& app, Ui& ui);
// The incoming-call banner's content, in its top panel.
void incoming_call_banner(app::App& app, Ui& ui);
// The e-mail reminder's content, in its top panel; "Add email" sets
// `settings_open`.
void email_reminder(app::App& app, Ui& ui);
void settings_page(app::App& app, Ui& ui);
// The modal dialogs, drawn after the page.
void dialogs(app::App& app, Ui& ui);
// The room details beside a wide conversation (it decides itself whether
// to show), and the narrow details page in place of the conversation.
void details_side_panel(app::App& app, Ui& ui);
void details_page(app::App& app, Ui& ui);

namespace admin {
void admin_panel(app::App& app, Ui& ui);
}

}

namespace home {
// The home dashboard while no conversation is open.
void dashboard(app::App& app, ui::Ui& ui);
// The side list beside a wide conversation.
void side_list(app::App& app, ui::Ui& ui);
}

namespace chat {
// The open conversation in the room that is left.
void chat_view(app::App& app, ui::Ui& ui);
}
