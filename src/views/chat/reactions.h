#pragma once

// The reaction chips under a message: one per emoji with the number of
// people who reacted, the user's own highlighted, a list of names on hover,
// and a click that toggles the user's reaction through the App.

#include "app/app.h"
#include "app/timeline.h"
#include "ui/core/ui.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace chat {

struct ReactionChip {
    std::string emoji;
    std::vector<std::string> user_ids;
};

// The chips of a message: reactions nobody holds are left out, the others
// keep the order the service sent them in (equal emoji are not merged).
std::vector<ReactionChip> reaction_chip_entries(std::span<records::Reaction const> reactions);

// Nothing when no reaction has a user; otherwise 4 px and a wrapping row.
void reactions_row(app::App& app, ui::Ui& ui, app::TimelineMessage const& message);
void reaction_chips(std::span<ReactionChip const> chips, app::App& app, app::TimelineMessage const& message,
    ui::Ui& ui);

// Where the names of a hovered chip show: above it, or below when there is
// no room above; never closer than 6 px to the screen's sides.
ui::Rect reaction_tip_rect(ui::Rect chip, ui::Vec2 size, ui::Rect screen);
// The tip's size for the widest name and the number of names.
ui::Vec2 reaction_tip_size(float widest_name, std::size_t names);

}
