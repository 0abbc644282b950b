#pragma once

// The role widgets of the Users tab: the role badge, the role picker with
// its menu (superadmins only, never on the own row), the small icon
// buttons of the data actions, and the export of a user's data.

#include "app/app.h"
#include "ui/core/response.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui::admin {

enum class Danger : std::uint8_t {
    No,
    Yes,
};

// The pill's width for a role text (the badge column of the cards).
float role_badge_width(Context& ctx, std::string_view role);
// A pill with the role ("user" when empty), left edge at x, centred on y.
void role_badge(Painter& painter, float x, float y, std::string_view role);

// The three roles of the menu, in order.
inline constexpr std::string_view roles[] = { "user", "admin", "superadmin" };

// The action a menu row parks: a change to `chosen`; none when it is the
// current role or the id does not fit a request.
std::optional<app::PendingAdminAction> role_change(std::string_view current, std::string_view chosen,
    std::int64_t user_id, std::string_view name);

struct RoleRow {
    std::int64_t id { 0 };
    std::string_view name;
    std::string_view role;
    // The row's key: the popup of each field is its own.
    Id key;
};

// "You" on the own row, else the role field and its popup menu; gives
// the change chosen in the menu.
std::optional<app::PendingAdminAction> role_picker(Ui& ui, RoleRow const& row, std::int64_t own_id);
// The rows of the open menu.
std::optional<app::PendingAdminAction> role_menu(Ui& ui, RoleRow const& row);

// The 34 × 32 framed icon button; the caller adds the hover text.
Response icon_action_button(Ui& ui, icons::Icon icon, Danger danger);

// What the two data buttons ask for.
struct DataClicks {
    bool download { false };
    bool remove { false };
};
// Download then Delete account, left to right, 6 apart.
DataClicks data_buttons_left_to_right(Ui& ui, std::int64_t user_id);
// The same two from the right: Delete account at the right end, Download
// to its left.
DataClicks user_data_actions(Ui& ui, std::int64_t user_id);

// The default name, the save dialog and, when a path was chosen, the
// export request.
void export_user_data(app::App& app, std::int32_t user_id);
// The deletion Delete account parks; none for an id that does not fit.
std::optional<app::PendingAdminAction> delete_account_action(std::int64_t user_id, std::string_view name);

}
