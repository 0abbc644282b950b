#pragma once

// The scrolling column of the open conversation: follows the newest message,
// keeps still while older pages arrive above, loads older history near the
// top, brings a jump target into view and offers the new-messages pill.

#include "app/app.h"
#include "ui/core/ui.h"

#include <cstdint>

namespace chat {

enum class InRoom : std::uint8_t {
    No,
    Yes,
};

void message_list(app::App& app, ui::Ui& ui, InRoom in_room);

}
