#pragma once

// The places the conversation layout draws the parts that other views
// supply; each is defined in its view's own file.

#include "app/app.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <optional>
#include <string>

namespace chat {

enum class InRoom : std::uint8_t {
    No,
    Yes,
};

// The open conversation's timeline, in the central region the header, the
// composer and the reconnect bar leave (already a central panel without a
// frame; the list is its own scroll area).
void message_list(app::App& app, ui::Ui& ui, InRoom in_room);

// Adds the bottom panel "composer" to `ui` (the chat area) and draws the
// composer in it. Called after the reconnect bar and before the message
// list, so it sits between the two.
void composer_panel(app::App& app, ui::Ui& ui);

// In place of the composer, for a peer in `messaging_blocked`: adds its own
// bottom panel to `ui`.
void messaging_blocked_panel(app::App& app, ui::Ui& ui, std::string const& peer_key);

// The emoji grid inside the picker popup that chat_view places; returns the
// emoji picked in this frame.
struct EmojiPickerArgs {
    float width { 0 };
    float height { 0 };
    float cell { 38 };
    int columns { 8 };
    bool narrow { false };
};
std::optional<std::string> emoji_picker(app::App& app, ui::Ui& ui, EmojiPickerArgs const& args);

}
