#pragma once

// The side list beside an open conversation in a wide window: the rooms
// (with the room search) while a room is open, the private conversations
// while a private conversation is open, the open entry highlighted.

#include "app/app.h"
#include "ui/core/ui.h"

namespace home {

inline constexpr float side_list_width = 260;

enum class SideMode : std::uint8_t {
    Rooms,
    Conversations,
};

SideMode side_mode(app::App const& app);

void side_list_body(SideMode mode, app::App& app, ui::Ui& ui);
void side_caption(SideMode mode, ui::Ui& ui);
// Draws the entries and opens the one chosen, after the list.
void side_entries(SideMode mode, app::App& app, ui::Ui& ui);

}
