#pragma once

// The "Profile & settings" page: a header card with "Back", and a scrolling
// body with "My profile" followed by the Appearance, Account and On this
// computer sections, the narrow "Sign out" and the legal links.

#include "app/app.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <functional>
#include <string_view>

namespace ui {

enum class Narrow : std::uint8_t {
    No,
    Yes,
};

// The widget ids of the page's fields.
namespace settings_id {
inline constexpr std::string_view name = "settings-name";
inline constexpr std::string_view username = "settings-username";
inline constexpr std::string_view email = "settings-email";
inline constexpr std::string_view delete_confirm = "delete-account-confirm";
}

void settings_page(app::App& app, Ui& ui);
void settings_body(app::App& app, Ui& ui, Narrow narrow);
// Every section of the page, in order.
void profile_section(app::App& app, Ui& ui, Narrow narrow);
void profile_photo_row(app::App& app, Ui& ui);
void change_photo_button(app::App& app, Ui& ui);
void profile_notice(Ui& ui, std::string_view text, bool ok);

// The sections after "My profile".
void account_and_device_sections(app::App& app, Ui& ui, Narrow narrow);
// The confirmation panel under "Delete account".
void delete_account_panel(app::App& app, Ui& ui);

// The wide form of an Account entry: the text at the left, the button at
// the row's right end. True when the button was clicked.
using EntryButtonRef = std::function<bool(Ui&)> const&;
bool settings_action_row(Ui& ui, std::string_view title, std::string_view description, EntryButtonRef button);

// Shared by the sections.
void settings_section_header(Ui& ui, icons::Icon icon, std::string_view title);
void settings_field_caption(Ui& ui, std::string_view caption);
void settings_field_hint(Ui& ui, std::string_view text, Color colour);

}
