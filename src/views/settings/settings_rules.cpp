/*
 * Works out the settings page's column and decides what its forms may send, apart from any
 * drawing. Save goes through profile_update, which either builds a request from the form or
 * returns the text of a refusal; save_profile then sends the one or shows the other. The delete
 * panel's state lives in the same form, and leaving the page empties it.
 */
#include "views/settings/settings_rules.h"

#include "app/text.h"
#include "app/user_text.h"

#include <algorithm>

namespace ui {

SettingsColumn settings_column(Rect area, bool narrow)
{
    float margin = narrow ? 24.0f : 48.0f;
    // The margin is the total for both sides. An area 1000 wide gives min(952, 720) = 720, so the
    // column runs from 140 to 860; a narrow one of 400 gives 376, from 12 to 388.
    float width = std::min(area.width() - margin, 720.0f);
    float middle = (area.left() + area.right()) / 2;
    float top_margin = narrow ? 10.0f : 18.0f;
    SettingsColumn column;
    column.left = middle - width / 2;
    column.right = column.left + width;
    column.top = area.top() + top_margin;
    column.bottom = area.bottom() - top_margin;
    return column;
}

std::optional<std::string> account_email(app::App const& app)
{
    if (!app.account.me || !app.account.me->email || app::trim(*app.account.me->email).empty())
        return std::nullopt;
    return *app.account.me->email;
}

util::Expected<net::rest::UpdateProfile, std::string> profile_update(app::App const& app)
{
    auto const& form = app.account.profile_form;
    std::string name { app::trim(form.name) };
    // The name is tested first, so a blank name is what the user hears of.
    if (name.empty())
        return util::unexpected(std::string("Your name cannot be empty."));
    // The normalised name is what gets checked and sent, while the form keeps what the user typed.
    std::string username = app::normalize_username(form.username);
    if (!app::is_valid_username(username))
        return util::unexpected(std::string("3\u201324 characters: letters, digits, dot, underscore. No spaces."));
    // A known address is sent unchanged whatever the hidden field holds.
    std::string email = account_email(app).value_or(std::string(app::trim(form.email)));
    return net::rest::UpdateProfile { std::move(name), std::move(email), std::move(username) };
}

void save_profile(app::App& app)
{
    auto& form = app.account.profile_form;
    if (form.saving)
        return;
    auto update = profile_update(app);
    if (!update) {
        form.message = update.error();
        form.message_ok = false;
        return;
    }
    // Set before sending, so a second Save finds it and returns early. It is not cleared here, and
    // the old notice goes so that it can't be taken for this attempt's result.
    form.saving = true;
    form.message.reset();
    app.send_rest(std::move(*update));
}

bool delete_needs_password(app::App const& app)
{
    // While the account is not loaded this answers true, so the stricter proof is the default.
    return !(app.account.me && app.account.me->has_password == false);
}

bool delete_can_submit(app::ProfileForm const& form)
{
    return !form.deleting && !app::trim(form.delete_input).empty();
}

void open_delete_panel(app::ProfileForm& form)
{
    form.delete_dialog_open = true;
    form.delete_input.clear();
    form.delete_error.clear();
}

void close_delete_panel(app::ProfileForm& form)
{
    form.delete_dialog_open = false;
    form.delete_input.clear();
    form.delete_error.clear();
}

void close_settings_page(app::App& app)
{
    app.account.settings_open = false;
    app.account.profile_form.filled = false;
    // A password typed into the delete panel does not outlive the page.
    close_delete_panel(app.account.profile_form);
}

}
