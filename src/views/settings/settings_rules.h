#pragma once

// The rules of the settings page that do not need a frame: the column's
// geometry, which e-mail the account has, what Save sends and how the
// delete confirmation proves the request. The page and its tests share them.

#include "app/app.h"
#include "net/rest/account.h"
#include "ui/core/geometry.h"
#include "util/expected.h"

#include <string>

namespace ui {

// The page's centred column: the header card's top and the body's bottom
// follow from it.
struct SettingsColumn {
    float left { 0 };
    float right { 0 };
    float top { 0 };
    float bottom { 0 };
};
SettingsColumn settings_column(Rect area, bool narrow);

// The account's address when it has one. An address of only white space
// counts as none, so the field stays editable and the reminder can be
// resolved.
std::optional<std::string> account_email(app::App const& app);

// Under this width an Account entry stacks its button under the text.
inline constexpr float account_row_min_width = 460;
enum class EntryForm : std::uint8_t {
    Stacked,
    Row,
};
inline EntryForm account_entry_form(float available_width)
{
    return available_width < account_row_min_width ? EntryForm::Stacked : EntryForm::Row;
}

// What Save would send, or the notice that explains why nothing is sent.
util::Expected<net::rest::UpdateProfile, std::string> profile_update(app::App const& app);
// Runs Save: sends the update or shows the refusal.
void save_profile(app::App& app);

// Only an account known to have no password proves itself by name.
bool delete_needs_password(app::App const& app);
bool delete_can_submit(app::ProfileForm const& form);
// Opens the delete panel, or empties it when it is open already.
void open_delete_panel(app::ProfileForm& form);
void close_delete_panel(app::ProfileForm& form);

// Leaving the page by "Back", Escape or the narrow "Sign out" drops edits.
void close_settings_page(app::App& app);

}
