#pragma once

// Two small controls of the open conversation: the bar at the very bottom
// that offers "Retry" once the live session has failed ten times in a row,
// and the voice-call button of the private header.

#include "app/app.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <string>

namespace chat {

// Whether the bar has something to say.
bool reconnect_bar_shown(app::ConnectionState state, std::uint32_t attempts);

// Adds the bottom panel "ws-retry-bar" while shown.
void reconnect_bar(app::App& app, ui::Ui& ui);
// "Connection lost" and Retry; true when Retry was clicked.
bool reconnect_bar_contents(std::uint32_t attempts, ui::Ui& ui);

void voice_call_button(app::App& app, std::string const& key, ui::Ui& ui);

}
