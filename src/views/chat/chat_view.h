#pragma once

// The open conversation in the central area: the header at the top, the
// reconnect bar and the composer (or the blocked notice) at the bottom, the
// message list in between, and the two popups that float over the whole
// chat: the quick reactions and the emoji picker.

#include "app/app.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"
#include "views/root/app_rect.h"

#include <array>
#include <string>
#include <string_view>

namespace chat {

// The six reactions offered first, in this order.
inline constexpr std::array<std::string_view, 6> quick_reactions {
    "\U0001F44D", "\u2764\uFE0F", "\U0001F602", "\U0001F525", "\U0001F389", "\U0001F64F",
};

void chat_view(app::App& app, ui::Ui& ui);
// Runs inside the central panel: records it as the drop target and lays the
// conversation out over all of it.
void chat_area(app::App& app, ui::Ui& ui);
// The panels of the open conversation, in the order that gives each its place.
void conversation_layout(app::App& app, ui::Ui& ui);

// Where the quick reaction popup (306 × 54) goes for an anchor: above it,
// or below when that would leave the screen's top, kept 6 inside the sides.
ui::Rect react_popup_rect(ui::Rect anchor, ui::Rect screen);

// Where the emoji picker goes and its cell size.
struct PickerPlace {
    ui::Rect rect;
    float cell { 38 };
};
PickerPlace emoji_picker_place(ui::Rect anchor, ui::Rect screen, bool narrow);

// The quick reaction popup while `reaction_picker_for` is set.
void react_popup(app::App& app, ui::Context& ctx);
// The emoji picker popup while `emoji_picker_open`.
void emoji_picker_popup(app::App& app, ui::Context& ctx);
// An emoji picked in the picker: appended to the composer's text (the
// picker stays open for more), or the reaction to the picker's message
// (the picker closes).
void apply_picked_emoji(app::App& app, ui::Context& ctx, std::string const& emoji);

using ui::to_app_rect;
using ui::to_ui_rect;

}
