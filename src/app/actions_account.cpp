// The account screens and settings: sign-in, sign-up, usernames, password
// reset, browser sign-in, sign-out, the settings page, the theme choice, the
// admin confirmations and the deletion of one's own account. Each checks its
// form, sets the page's busy flag or line and hands the work over as a
// command; the answers come back as network events.

#include "app/app.h"

#include "app/text.h"
#include "app/theme_names.h"
#include "app/user_text.h"

#include <fmt/format.h>

namespace app {

namespace {

constexpr std::string_view username_rule_text = "Only letters, digits, dot and underscore, 3\u201324 characters.";

void strip_trailing_slashes(std::string& text)
{
    while (text.ends_with('/'))
        text.pop_back();
}

std::string origin_of(std::string text)
{
    strip_trailing_slashes(text);
    return text;
}

// The availability check of one username page: asks once per change of
// the normalised text.
template<typename Send>
void check_username(std::string const& typed, std::string& last_checked, std::optional<std::string>& hint,
    bool& hint_ok, Send send)
{
    std::string username = normalize_username(typed);
    if (username == last_checked)
        return;
    last_checked = username;
    if (username.empty()) {
        hint.reset();
        return;
    }
    if (is_valid_username(username)) {
        hint = "Checking\u2026";
        hint_ok = true;
        send(std::move(username));
        return;
    }
    hint = std::string(username_rule_text);
    hint_ok = false;
}

}

void App::submit_sign_in()
{
    sign_in_error.reset();
    auth_busy = true;
    strip_trailing_slashes(config.base_url);
    send(net::command::SignIn { config.base_url, std::string(trim(sign_in_login)), sign_in_password });
}

void App::submit_sign_up()
{
    auto const& form = sign_up_form;
    std::string username = normalize_username(form.username);
    char const* refusal = nullptr;
    if (trim(form.name).empty())
        refusal = "Enter your name.";
    else if (!is_valid_username(username))
        refusal = username_rule_text.data();
    else if (scalar_count(form.password) < 6)
        refusal = "The password needs at least 6 characters.";
    else if (form.password != form.password_confirm)
        refusal = "The two passwords are not the same.";
    else if (!form.accept_terms)
        refusal = "Please accept the Terms of use to continue.";
    if (refusal) {
        sign_up_error = refusal;
        return;
    }

    sign_up_error.reset();
    auth_busy = true;
    strip_trailing_slashes(config.base_url);
    send(net::command::SignUp { config.base_url, std::string(trim(form.name)), std::move(username),
        std::string(trim(form.email)), form.password, form.password_confirm, form.accept_terms });
}

void App::check_signup_username()
{
    check_username(sign_up_form.username, sign_up_username_checked, sign_up_username_hint, sign_up_username_hint_ok,
        [this](std::string username) {
            send(net::command::CheckUsername { origin_of(config.base_url), std::move(username) });
        });
}

void App::check_username_available()
{
    check_username(username_input, username_checked, username_hint, username_hint_ok,
        [this](std::string username) { send_rest(net::rest::CheckUsername { std::move(username) }); });
}

void App::submit_username()
{
    if (!username_terms_accepted) {
        username_hint = "Accept the terms of use to continue.";
        username_hint_ok = false;
        return;
    }
    std::string username = normalize_username(username_input);
    if (!is_valid_username(username)) {
        username_hint = std::string(username_rule_text);
        username_hint_ok = false;
        return;
    }
    username_saving = true;
    send_rest(net::rest::SetUsername { std::move(username) });
}

void App::request_password_reset()
{
    if (!reset_form)
        return;
    std::string login(trim(reset_form->login));
    if (login.empty())
        return;
    auth_busy = true;
    send(net::command::PasswordReset { origin_of(config.base_url), std::move(login) });
}

void App::start_browser_sign_in(GuiContext&)
{
    sign_in_error.reset();
    auto listener = desktop().start_login_listener(m_services.gui);
    if (!listener) {
        sign_in_error = fmt::format("Could not start sign-in: {}", listener.error());
        return;
    }
    std::string url = fmt::format("{}/auth/google?native=loopback&port={}&state={}", config.base_url, (*listener)->port(),
        (*listener)->state());
    // A listener started before goes, and its token with it: only the newest
    // browser sign-in can sign in.
    browser_sign_in = std::move(*listener);
    desktop().open_url(url);
}

void App::sign_out()
{
    // The call ends first, so that its hang-up is queued on the live
    // session ahead of the SignOut: the session sends what was queued
    // before it closes, and the peer hears of it at once.
    hang_up();
    send(net::command::SignOut {});
    desktop().delete_token();

    // Everything that belongs to the account goes back to its initial
    // value, so that nothing of it shows after the next sign-in, whoever
    // that is. The settings, the theme, the window, the queues, the status
    // line, the cached avatars and link previews and the view's own choices
    // (the home tab) stay.
    token.reset();
    me.reset();
    my_key.clear();
    connection_state = ConnectionState::Offline;
    reconnect_count = 0;
    disconnect_reason.reset();
    server_alive_at.reset();
    presence_sent.reset();
    auth_busy = false;
    restoring_session = false;
    browser_sign_in.reset();
    sign_in_password.clear();
    sign_in_error.reset();
    sign_up_form = {};
    sign_up_error.reset();
    sign_up_username_hint.reset();
    sign_up_username_hint_ok = false;
    sign_up_username_checked.clear();
    username_input.clear();
    username_checked.clear();
    username_hint.reset();
    username_hint_ok = false;
    username_saving = false;
    username_terms_accepted = false;
    reset_form.reset();
    profile_form = {};
    show_sign_up = false;
    settings_open = false;
    admin_open = false;
    admin_rooms.clear();
    admin_users.clear();
    admin_active_users.clear();
    pending_admin_action.reset();
    admin_tab = AdminTab::Rooms;
    admin_search.clear();

    rooms.clear();
    room_filter.clear();
    room_search = {};
    joined_room.reset();
    joining_room.reset();
    room_messages.clear();
    room_users.clear();
    room_members.clear();
    pinned_messages.clear();
    pinned_ids.clear();
    room_files.clear();
    history_search_text.clear();
    history_search_results.clear();
    history_search_shown.clear();
    history_search_sent.clear();
    room_has_more = false;
    room_history_loading = false;
    room_typing.clear();
    clearing_history_room.reset();
    tasks = {};

    conversations.clear();
    private_messages.clear();
    history_fetched.clear();
    history_has_more.clear();
    history_loading.clear();
    private_typing.clear();
    messaging_blocked.clear();
    history_merge_target.reset();
    contacts.clear();
    muted_users.clear();
    messaged_peers.clear();
    people_search_text.clear();
    people_search_sent.clear();
    people_search_results.clear();
    invite_search_text.clear();
    invite_search_sent.clear();
    invite_search_results.clear();
    user_search_text.clear();
    user_search_results.clear();

    open_chat = ChatTarget::none();
    composer_text.clear();
    attachments.clear();
    reply_to.reset();
    editing.reset();
    selected_message.reset();
    reaction_picker_for.reset();
    last_typing_sent.reset();
    unread_marker.reset();
    new_below = {};
    pending_jump.reset();
    pending_private_upload.reset();
    uploads_in_flight = 0;
    stick_to_bottom = true;
    at_bottom = true;
    scroll_to_bottom = false;
    scroll_to_marker = false;
    awaiting_history = false;
    scroll_anchor = {};
    scroll_anchor_pending = false;
    pending_scroll_offset.reset();
    pending_unread_count = 0;
    marker_settle_frames = 0;
    highlight.reset();
    mention_box.reset();

    pending_confirm.reset();
    password_dialog_room.reset();
    room_password_input.clear();
    rename_room_text.reset();
    clear_room_dialog.reset();
    profile_card.reset();
    media_viewer.reset();
    members_open = false;
    tasks_open = false;
    pins_open = false;
    files_open = false;
    search_open = false;
    invite_open = false;
    new_room_open = false;
    new_room_name.clear();
    new_room_password.clear();
    contact_requests_open = false;
    emoji_picker_open = false;
    emoji_picker_for.reset();
    emoji_search.clear();
    attach_menu_open = false;
    find_people = false;
    contact_filter.clear();
    nickname_edit.reset();

    // The relay credentials were issued to this account, and the pictures
    // of shared files belong to its rooms.
    ice_servers.reset();
    thumbnails.clear();
    originals.clear();
    thumbnails_requested.clear();
    originals_requested.clear();
    call_signal_tx.reset();
    call_signal_rx.reset();
}

void App::open_settings_page()
{
    settings_open = true;
    admin_open = false;
    bool message_ok = profile_form.message_ok;
    profile_form = {};
    if (me) {
        profile_form.name = me->name;
        profile_form.username = me->username.value_or("");
        profile_form.email = me->email.value_or("");
    }
    profile_form.message_ok = message_ok;
    profile_form.filled = true;
}

void App::set_theme_choice(GuiContext& gui, std::string const& name)
{
    if (!is_theme_name(name))
        return;
    theme = name;
    gui.apply_theme(name);
    config.theme = name;
    desktop().save_config(config);
    if (token)
        send_rest(net::rest::SaveTheme { name });
}

void App::apply_account_theme(GuiContext& gui, std::string const& name)
{
    if (!is_theme_name(name) || name == theme)
        return;
    theme = name;
    gui.apply_theme(name);
    config.theme = name;
    desktop().save_config(config);
}

void App::run_admin_action()
{
    auto action = std::exchange(pending_admin_action, std::nullopt);
    if (!action)
        return;
    std::visit(
        [this](auto& chosen) {
            using T = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_same_v<T, admin_action::DeleteRoom>)
                send_rest(net::rest::AdminDeleteRoom { chosen.room_id });
            else if constexpr (std::is_same_v<T, admin_action::DeleteAccount>)
                send_rest(net::rest::AdminDeleteUser { chosen.user_id });
            else if constexpr (std::is_same_v<T, admin_action::SetRole>)
                send_rest(net::rest::AdminSetRole { chosen.user_id, std::move(chosen.role) });
            else
                send_rest(net::rest::AdminKick { chosen.room_id, chosen.user_id });
        },
        *action);
}

void App::submit_account_deletion()
{
    auto& form = profile_form;
    if (form.deleting || trim(form.delete_input).empty())
        return;
    // Only an account known to have no password proves itself by name.
    bool needs_password = !(me && me->has_password == false);
    form.deleting = true;
    form.delete_error.clear();
    net::rest::DeleteAccount request;
    if (needs_password)
        request.password = form.delete_input;
    else
        request.confirm = normalize_username(form.delete_input);
    // The password is not kept once it has been handed over.
    form.delete_input.clear();
    send_rest(std::move(request));
}

}
