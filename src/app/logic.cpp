// The frame cycle: once per frame, before drawing, everything that arrived
// from other threads enters the App, timed effects expire, and the window
// is shown, hidden, focused and titled. There is no timer thread: every
// timed effect is a delayed repaint that brings the next frame in time.

#include "app/app.h"

#include <fmt/format.h>

namespace app {

namespace {

constexpr std::chrono::milliseconds hidden_frame_interval { 250 };

}

void App::logic(GuiContext& gui)
{
    // 1.
    handle_escape(gui);

    // 2. The stored session token, once the loader has answered.
    if (stored_token) {
        if (auto loaded = stored_token->try_receive()) {
            stored_token.reset();
            if (*loaded) {
                // The flags stay set until the network answers.
                send(net::command::SignInWithToken { config.base_url, std::move(**loaded) });
            } else {
                account.auth_busy = false;
                account.restoring_session = false;
            }
        } else if (stored_token->is_finished()) {
            // A loader gone without an answer counts as an empty store.
            stored_token.reset();
            account.auth_busy = false;
            account.restoring_session = false;
        }
    }

    // 3. The system theme, followed while "system" is chosen.
    if (theme == "system") {
        auto palette = static_cast<std::uint8_t>(gui.system_theme());
        if (gui.active_palette() != palette) {
            gui.set_active_palette(palette);
            gui.apply_visuals();
            gui.request_repaint();
        }
    }

    // 4.
    if (expire_typers(clock().now()))
        gui.request_repaint();

    // 5. Coming back to the window refreshes what is unread.
    bool focused = gui.has_focus();
    if (focused && !was_focused) {
        if (account.token)
            send_rest(net::rest::LoadUnread {});
        mark_private_read();
    }
    was_focused = focused;

    // 6.
    attach_dropped_files(gui);
    take_file_dialog_replies(gui);

    // 7.
    if (auto queued = std::exchange(queued_status, std::nullopt))
        show_status(gui, std::move(queued->text), queued->kind);

    // 8. The browser sign-in's token.
    if (browser_sign_in) {
        if (auto browser_token = browser_sign_in->take_token()) {
            browser_sign_in.reset();
            account.auth_busy = true;
            send(net::command::SignInWithToken { config.base_url, std::move(*browser_token) });
        }
    }

    // 9.
    handle_net_events(gui);

    // 10. The call engine's reports, and its signals when they wait for us.
    apply_call_status(gui);
    forward_queued_call_signals();

    // 11. Whether the user is here, told to the service when it changes.
    if (account.connection_state == ConnectionState::Connected) {
        bool active = !window_hidden && gui.window_focused();
        if (account.presence_sent != active) {
            account.presence_sent = active;
            send_ws(protocol::client::Presence { active, std::nullopt });
        }
    }

    // 12.
    update_title(gui);

    // 13. The tray and the window.
    auto tray_action = tray ? tray->poll_actions() : std::nullopt;
    if (tray_action == TrayAction::Quit) {
        quitting = true;
        gui.send_viewport_command(viewport::Close {});
        return;
    }
    bool show = tray_action == TrayAction::Show;
    // One request from each queue per frame; both are taken.
    bool from_instance = instance_show && instance_show->take_one();
    bool from_toast = show_window_rx.try_receive().has_value();
    if (show || from_instance || from_toast) {
        window_hidden = false;
        gui.send_viewport_command(viewport::Visible { true });
        gui.send_viewport_command(viewport::Minimized { false });
        gui.send_viewport_command(viewport::Focus {});
    }
    if (config.close_to_tray && tray && gui.close_requested() && !quitting) {
        gui.send_viewport_command(viewport::CancelClose {});
        gui.send_viewport_command(viewport::Visible { false });
        window_hidden = true;
    }
    // Messages and notifications keep arriving while no window is shown.
    if (window_hidden)
        gui.request_repaint_after(hidden_frame_interval);
}

void App::handle_escape(GuiContext& gui)
{
    if (!gui.escape_pressed())
        return;
    gui.request_repaint();

    // Exactly one layer closes, the topmost open one.
    if (account.pending_admin_action) {
        account.pending_admin_action.reset();
        return;
    }
    if (account.media_viewer) {
        account.media_viewer.reset();
        return;
    }
    if (conversation.reaction_picker_for) {
        conversation.reaction_picker_for.reset();
        return;
    }
    if (conversation.selected_message) {
        conversation.selected_message.reset();
        return;
    }
    if (account.profile_card) {
        account.profile_card.reset();
        return;
    }
    if (account.emoji_picker_open || account.attach_menu_open) {
        account.emoji_picker_open = false;
        account.attach_menu_open = false;
        return;
    }
    if (account.invite_open) {
        account.invite_open = false;
        account.invite_search_text.clear();
        account.invite_search_results.clear();
        return;
    }
    if (account.new_room_open || account.rename_room_text || account.clear_room_dialog || account.pending_confirm
        || account.password_dialog_room || account.contact_requests_open) {
        account.new_room_open = false;
        account.rename_room_text.reset();
        account.clear_room_dialog.reset();
        account.pending_confirm.reset();
        account.password_dialog_room.reset();
        account.contact_requests_open = false;
        return;
    }
    if (account.settings_open) {
        // Filled again from the account on the next opening; a password
        // typed into the delete panel does not outlive the page.
        account.settings_open = false;
        account.profile_form.filled = false;
        account.profile_form.delete_dialog_open = false;
        account.profile_form.delete_input.clear();
        account.profile_form.delete_error.clear();
        return;
    }
    if (account.admin_open) {
        account.admin_open = false;
        return;
    }
    if (narrow
        && (account.members_open || account.tasks_open || account.pins_open || account.files_open
            || account.search_open)) {
        account.members_open = account.tasks_open = account.pins_open = account.files_open = account.search_open
            = false;
        return;
    }
    if (!conversation.open_chat.is_none())
        close_conversation();
}

void App::update_title(GuiContext& gui)
{
    std::size_t unread = 0;
    for (auto const& entry : account.conversations)
        unread += entry.unread_count != 0;
    for (auto const& room : account.rooms)
        unread += room.unread;
    std::string title = unread == 0 ? std::string("Moravine") : fmt::format("Moravine ({})", unread);
    if (title == window_title)
        return;
    window_title = title;
    gui.send_viewport_command(viewport::Title { std::move(title) });
}

}
