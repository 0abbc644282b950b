#pragma once

// The admin panel in place of the main view: a header bar, a tab strip and
// the body when narrow; a sidebar with the tabs and the leave buttons and
// a main area that scrolls both ways when wide. The confirmation of a
// pending action is drawn last, above both.

#include "app/app.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <array>
#include <string_view>

namespace ui::admin {

struct TabLook {
    app::AdminTab tab;
    std::string_view wide_label;
    std::string_view narrow_label;
    icons::Icon icon;
};

inline constexpr std::array<TabLook, 3> tab_looks { {
    { app::AdminTab::Rooms, "Rooms", "Rooms", icons::Icon::Home },
    { app::AdminTab::Users, "Users", "Users", icons::Icon::Users },
    { app::AdminTab::ActiveUsers, "Active Users", "Active", icons::Icon::Activity },
} };

inline constexpr float sidebar_width = 240;

void admin_panel(app::App& app, Ui& ui);

// One tab of the wide sidebar; true when clicked.
bool nav_item(Ui& ui, TabLook const& look, bool selected);

}
