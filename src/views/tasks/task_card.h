#pragma once

// The card a task list gets in the room's timeline: its title and
// progress, the first five tasks (which can be ticked off there) and
// "Open", which shows the list in the room's Tasks section. The card reads
// the lists the App holds; a list that has not arrived yet makes it ask
// for the room's lists once.

#include "app/app.h"
#include "ui/core/ui.h"

#include <string_view>

namespace tasks {

// The content of the card for the list `list_id`; `fallback_title` is the
// text of the message that posted it. The chat view draws the frame.
void task_list_card(app::App& app, ui::Ui& ui, std::int32_t list_id, std::string_view fallback_title);

// What the card shows for a list id.
enum class CardState : uint8_t {
    Shown,
    // The room's lists arrived and this one is not among them.
    Deleted,
    // The room's lists have not arrived yet.
    Loading,
    // The room's lists could not be loaded: the card shows its title only.
    Unavailable,
};
CardState card_state(app::TaskPanelState const& state, std::int32_t room_id, std::int32_t list_id);

// The assignee as the card names it: an accepted contact's nickname, else
// the name stored with the assignment, else nothing.
std::string card_assignee_name(app::App const& app, records::TaskItem const& item);

inline constexpr std::size_t card_rows = 5;

}
