/*
 * Draws one whole frame of the window. draw_root paints the backdrop, asks choose_root_screen
 * which screen applies, and then either hands over to a signed-out screen or works down through
 * the call, the toast, the reminder, the settings pages and the conversation. An early return in
 * draw_root means a screen has taken the rest of the window, so the order of the checks is the
 * order of precedence. Panels take their space as they are shown, which is why banners come before
 * the central content. app.narrow carries the width class from frame to frame and decides the
 * layout.
 */
#include "views/root/root.h"

#include "app/text.h"
#include "ui/core/panels.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_paint.h"
#include "views/auth/auth_screen.h"
#include "views/root/drop_hint.h"
#include "views/root/screens.h"
#include "views/root/status_toast.h"

#include <chrono>

namespace ui {

namespace {

// A full-window screen: the backdrop shows through, nothing is added.
Frame empty_frame() { return Frame::none(); }

Frame banner_frame(Color border)
{
    auto const& p = theme::active_palette();
    return Frame::none().with_fill(p.surface).with_stroke({ 1, border }).with_inner_margin({ 14, 14, 8, 8 });
}

void signed_out_screen(app::App& app, Ui& ui, RootScreen screen)
{
    CentralPanel().frame(empty_frame()).show_inside(ui, [&](Ui& panel) {
        switch (screen) {
        case RootScreen::Restoring:
            restoring_screen(panel);
            // The stored session is tried in the background; the spinner
            // turns until it has been answered.
            panel.ctx().request_repaint();
            break;
        case RootScreen::SignUp:
            auth_screen(app, panel, AuthPage::SignUp);
            break;
        case RootScreen::PasswordReset:
            auth_screen(app, panel, AuthPage::PasswordReset);
            break;
        case RootScreen::ChooseUsername:
            auth_screen(app, panel, AuthPage::ChooseUsername);
            break;
        case RootScreen::SignIn:
        // draw_root returns to its own path for SignedIn and never passes it here; sharing the
        // sign-in case keeps the switch complete over the enum.
        case RootScreen::SignedIn:
            auth_screen(app, panel, AuthPage::SignIn);
            break;
        }
    });
}

bool details_section_open(app::App const& app)
{
    return app.account.members_open || app.account.pins_open || app.account.files_open || app.account.search_open
        || app.account.tasks_open;
}

void conversation_or_home(app::App& app, Ui& ui)
{
    auto const& target = app.conversation.open_chat;
    if (target.is_none()) {
        CentralPanel().frame(empty_frame()).show_inside(ui, [&](Ui& panel) { home::dashboard(app, panel); });
        return;
    }
    if (!app.narrow) {
        // The side list and the details panel claim their space first; the chat view then takes
        // what is left between them.
        home::side_list(app, ui);
        details_side_panel(app, ui);
        chat::chat_view(app, ui);
        return;
    }
    // A narrow window shows one page at a time. The details replace the conversation only for a
    // room, so a section flag that is still set has no effect here while another kind of chat is
    // open.
    if (target.room_id() && details_section_open(app)) {
        details_page(app, ui);
        return;
    }
    chat::chat_view(app, ui);
}

}

std::int64_t unix_now(app::App const& app)
{
    return std::chrono::duration_cast<std::chrono::seconds>(app.clock().wall_now().time_since_epoch()).count();
}

RootScreen choose_root_screen(app::App const& app)
{
    // Without a token the flags are asked in a fixed order: with both show_sign_up and reset_form
    // set, the sign-up screen wins, and a session being restored hides both.
    if (!app.account.token) {
        if (app.account.restoring_session)
            return RootScreen::Restoring;
        if (app.account.show_sign_up)
            return RootScreen::SignUp;
        if (app.account.reset_form)
            return RootScreen::PasswordReset;
        return RootScreen::SignIn;
    }
    // Until the user record arrives the signed-in screens show; only a
    // record without a username asks for one (an empty one does not).
    if (app.account.me && !app.account.me->username)
        return RootScreen::ChooseUsername;
    return RootScreen::SignedIn;
}

void update_width_class(app::App& app, Context& ctx, bool narrow)
{
    if (narrow == app.narrow)
        return;
    app.narrow = narrow;
    theme::apply_density(ctx, narrow ? theme::Density::Narrow : theme::Density::Wide);
}

bool email_reminder_due(app::App const& app, std::int64_t now_unix)
{
    // No reminder while the settings or admin page is open, nor before the user record has
    // arrived.
    if (app.account.settings_open || app.account.admin_open || !app.account.me || !app.account.me->email_reminder)
        return false;
    // An address of nothing but spaces counts as missing, so the reminder stays due. The snooze
    // ends on the very second it names.
    if (app.account.me->email && !app::trim(*app.account.me->email).empty())
        return false;
    return now_unix >= app.config.email_reminder_snoozed_until;
}

void draw_root(app::App& app, Ui& ui)
{
    Context& ctx = ui.ctx();
    // Cleared before any return below, so a frame without a conversation does not keep the
    // rectangle of an earlier one.
    app.chat_rect.reset();
    Painter backdrop = ctx.layer_painter(LayerId::background());
    theme::paint_backdrop(backdrop, ctx.screen_rect());

    RootScreen screen = choose_root_screen(app);
    if (screen != RootScreen::SignedIn) {
        signed_out_screen(app, ui, screen);
        return;
    }

    // Comes before the first read of app.narrow below, so the frame that crosses the limit is
    // already laid out in its new class.
    update_width_class(app, ctx, is_narrow_width(ui.max_rect().width()));

    if (app.call) {
        // Only a call still ringing in a wide window leaves the page usable under a banner.
        // Otherwise the call fills the window, and the toast, the reminder and the dialogs are
        // skipped for that frame.
        if (app.narrow || app.call->phase != app::CallPhase::Ringing) {
            CentralPanel().frame(Frame::none().with_inner_margin(Margin::same(24))).show_inside(ui, [&](Ui& panel) {
                call_screen(app, panel);
            });
            return;
        }
        Panel::top("incoming-call").frame(banner_frame(theme::active_palette().border_focus)).show_inside(ui, [&](Ui& banner) {
            incoming_call_banner(app, banner);
        });
    }

    status_toast(app, ctx);

    if (email_reminder_due(app, unix_now(app))) {
        Panel::top("email-reminder").frame(banner_frame(theme::active_palette().border)).show_inside(ui, [&](Ui& banner) {
            email_reminder(app, banner);
        });
    }

    // Read again: "Add email" in the reminder opens the settings page in
    // this same frame.
    if (app.account.settings_open || app.account.admin_open) {
        CentralPanel().frame(empty_frame()).show_inside(ui, [&](Ui& panel) {
            // Settings win when both flags are set.
            if (app.account.settings_open)
                settings_page(app, panel);
            else
                admin::admin_panel(app, panel);
        });
        dialogs(app, ui);
        return;
    }

    conversation_or_home(app, ui);
    dialogs(app, ui);
    drop_hint(app, ctx);
}

}
