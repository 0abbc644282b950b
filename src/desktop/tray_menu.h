#pragma once

// The tray icon's context menu as plain data, and what its events and the
// icon's clicks mean. The D-Bus layer only translates between this and the
// menu protocol, so the rules can be checked without a bus.

#include "desktop/tray_action.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace desktop {

enum class MenuItemKind {
    Standard,
    Separator,
};

struct TrayMenuItem {
    std::int32_t id;
    MenuItemKind kind;
    std::string_view label;
};

// The root of the menu has the id 0; its children, top to bottom, are
// "Open Moravine", a separator and "Quit".
inline constexpr std::int32_t tray_menu_root = 0;
std::span<TrayMenuItem const> tray_menu_items();
TrayMenuItem const* find_tray_menu_item(std::int32_t id);

// A menu event from the host: only a click on one of the two items means
// something. Unknown ids and other events ("hovered", "opened", ...) give
// nothing.
std::optional<TrayAction> action_for_menu_event(std::int32_t id, std::string_view event);

enum class IconClick {
    // The host's "activate": the primary (left) button.
    Primary,
    // The middle button.
    Secondary,
};

// A primary click shows the window; the middle button does nothing. The
// menu is the host's to open on the right button.
std::optional<TrayAction> action_for_icon_click(IconClick);

}
