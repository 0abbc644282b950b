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
    account.sign_in_error.reset();
    account.auth_busy = true;
    strip_trailing_slashes(config.base_url);
    send(net::command::SignIn { config.base_url, std::string(trim(sign_in_login)), account.sign_in_password });
}

void App::submit_sign_up()
{
    auto const& form = account.sign_up_form;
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
        account.sign_up_error = refusal;
        return;
    }

    account.sign_up_error.reset();
    account.auth_busy = true;
    strip_trailing_slashes(config.base_url);
    send(net::command::SignUp { config.base_url, std::string(trim(form.name)), std::move(username),
        std::string(trim(form.email)), form.password, form.password_confirm, form.accept_terms });
}

void App::check_signup_username()
{
    check_username(account.sign_up_form.username, account.sign_up_username_checked, account.sign_up_username_hint,
        account.sign_up_username_hint_ok, [this](std::string username) {
            send(net::command::CheckUsername { origin_of(config.base_url), std::move(username) });
        });
}

void App::check_username_available()
{
    check_username(account.username_input, account.username_checked, account.username_hint, account.username_hint_ok,
        [this](std::string username) { send_rest(net::rest::CheckUsername { std::move(username) }); });
}

void App::submit_username()
{
    if (!account.username_terms_accepted) {
        account.username_hint = "Accept the terms of use to continue.";
        account.username_hint_ok = false;
        return;
    }
    std::string username = normalize_username(account.username_input);
    if (!is_valid_username(username)) {
        account.username_hint = std::string(username_rule_text);
        account.username_hint_ok = false;
        return;
    }
    account.username_saving = true;
    send_rest(net::rest::SetUsername { std::move(username) });
}

void App::request_password_reset()
{
    if (!account.reset_form)
        return;
    std::string login(trim(account.reset_form->login));
    if (login.empty())
        return;
    account.auth_busy = true;
    send(net::command::PasswordReset { origin_of(config.base_url), std::move(login) });
}

void App::start_browser_sign_in(GuiContext&)
{
    account.sign_in_error.reset();
    auto listener = desktop().start_login_listener(m_services.gui);
    if (!listener) {
        account.sign_in_error = fmt::format("Could not start sign-in: {}", listener.error());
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

    browser_sign_in.reset();
    // The call engine's signal queue belonged to the session.
    call_signal_tx.reset();
    call_signal_rx.reset();

    // Everything that belongs to the account or its open conversation goes
    // back to its initial value, so that nothing of it shows after the next
    // sign-in, whoever that is. What outlives the account (settings, theme,
    // window, queues, status line, the login typed last, the cached avatars
    // and link previews, the home tab) is kept on the App itself.
    account = AccountState {};
    conversation = ConversationState {};
    // The sign-in screen replaces the page at once, also when no input
    // comes (the service ended the session, the account was deleted).
    gui().request_repaint();
}

void App::open_settings_page()
{
    account.settings_open = true;
    account.admin_open = false;
    bool message_ok = account.profile_form.message_ok;
    account.profile_form = {};
    if (account.me) {
        account.profile_form.name = account.me->name;
        account.profile_form.username = account.me->username.value_or("");
        account.profile_form.email = account.me->email.value_or("");
    }
    account.profile_form.message_ok = message_ok;
    account.profile_form.filled = true;
}

void App::set_theme_choice(GuiContext& gui, std::string const& name)
{
    if (!is_theme_name(name))
        return;
    theme = name;
    gui.apply_theme(name);
    config.theme = name;
    desktop().save_config(config);
    if (account.token)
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
    auto action = std::exchange(account.pending_admin_action, std::nullopt);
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

void App::replace_admin_list(std::string_view section, std::vector<json::JsonValue> rows)
{
    if (section == "rooms")
        account.admin_rooms = std::move(rows);
    else if (section == "users")
        account.admin_users = std::move(rows);
    else
        account.admin_active_users = std::move(rows);
    account.admin_lists_revision = ++admin_list_counter;
}

void App::submit_account_deletion()
{
    auto& form = account.profile_form;
    if (form.deleting || trim(form.delete_input).empty())
        return;
    // Only an account known to have no password proves itself by name.
    bool needs_password = !(account.me && account.me->has_password == false);
    form.deleting = true;
    form.delete_error.clear();
    net::rest::DeleteAccount request;
    if (needs_password)
        request.password = form.delete_input;
    else
        request.confirm = normalize_username(form.delete_input);
    // The typed text stays in the field so that a refusal can be
    // corrected; the panel's closing and signing out empty it.
    send_rest(std::move(request));
}

}
