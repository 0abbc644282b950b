#pragma once

// The dashboard's header card: the product mark on the left; on the right
// the account button with its menu, the contact-requests chip and the
// connection dot.

#include "app/app.h"
#include "ui/core/color.h"
#include "ui/core/ui.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace home {

// `narrow` is the dashboard's own flag (under 760 wide).
void header(app::App& app, ui::Ui& ui, bool narrow);
void header_right(app::App& app, ui::Ui& ui, bool narrow);
void account_button(app::App& app, ui::Ui& ui, bool narrow);
void account_menu(app::App& app, ui::Ui& ui, std::string_view name, std::string_view handle);
void account_menu_header(ui::Ui& ui, std::string_view name, std::string_view handle);
void requests_chip(app::App& app, ui::Ui& ui);
void connection_dot(app::App& app, ui::Ui& ui);

// The name is cut to this width on the wide button.
inline constexpr float account_name_width = 160;
// Wide: avatar, the name's width and 9, chevron and padding; narrow:
// avatar and chevron only.
float account_button_width(bool narrow, float name_width);
// 0 without a label (a window under 640 wide).
float requests_chip_width(float label_width);
// None in a narrow window.
std::optional<std::string_view> requests_chip_label(std::size_t requests, bool window_narrow);

struct ConnectionLook {
    ui::Color colour;
    std::string text;
};
// Nothing while connected.
std::optional<ConnectionLook> connection_look(app::ConnectionState state, std::optional<std::string> const& reason);

// The display name and handle the account button and its menu show.
std::string account_display_name(app::App const& app);
std::string account_handle(app::App const& app);
// Only these two roles, spelled exactly so, reach the admin panel.
bool is_admin_role(std::optional<std::string> const& role);
// What "Admin Panel" does: the panel on its rooms tab, its lists asked for.
void open_admin_panel(app::App& app);

}
