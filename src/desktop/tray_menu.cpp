/*
 * Keeps the tray menu as one constant table and turns ids and clicks into actions without touching
 * any state. The span and pointers handed out refer to that static table, so they stay valid for
 * the whole run and nobody frees them.
 */
#include "desktop/tray_menu.h"

#include <array>

namespace desktop {

namespace {

constexpr std::int32_t open_item = 1;
constexpr std::int32_t quit_item = 3;

constexpr std::array<TrayMenuItem, 3> items { {
    { open_item, MenuItemKind::Standard, "Open Moravine" },
    { 2, MenuItemKind::Separator, "" },
    { quit_item, MenuItemKind::Standard, "Quit" },
} };

}

std::span<TrayMenuItem const> tray_menu_items()
{
    return items;
}

TrayMenuItem const* find_tray_menu_item(std::int32_t id)
{
    for (auto const& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

std::optional<TrayAction> action_for_menu_event(std::int32_t id, std::string_view event)
{
    if (event != "clicked")
        return std::nullopt;
    if (id == open_item)
        return TrayAction::Show;
    if (id == quit_item)
        return TrayAction::Quit;
    // A click on the separator (id 2) or the root (id 0) ends here.
    return std::nullopt;
}

std::optional<TrayAction> action_for_icon_click(IconClick click)
{
    if (click == IconClick::Primary)
        return TrayAction::Show;
    return std::nullopt;
}

}
