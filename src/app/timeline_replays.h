#pragma once

// Messages the service sends again: after a reconnect the live session may
// repeat messages that are already in a timeline.

#include "app/timeline.h"

#include <string_view>

namespace app {

// The first message with that id, or none; an empty id matches nothing.
TimelineMessage* message_with_id(Timeline& timeline, std::string_view id);

// A live message whose id is already shown updates the shown one instead of
// adding a second: its words, files and reply are taken, unless the message
// was edited or deleted since; its time, reactions and place stay.
void refresh_replayed(TimelineMessage& shown, TimelineMessage arrived);

}
