#pragma once

// The actions a message offers (react, reply, copy the text, pin, edit,
// delete) and the small floating bar that draws them and runs the clicked
// one.

#include "app/app.h"
#include "app/timeline.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <string_view>
#include <vector>

namespace chat {

struct MessageAction {
    ui::icons::Icon icon;
    // Also the tooltip and what a click is dispatched by.
    std::string_view label;

    friend bool operator==(MessageAction const&, MessageAction const&) = default;
};

std::vector<MessageAction> message_actions(app::TimelineMessage const& message, bool in_room);

// The bar's size for this many actions.
inline ui::Vec2 action_bar_size(std::size_t actions)
{
    return { 31.0f * static_cast<float>(actions) + 5, 34 };
}

enum class Interactive : std::uint8_t {
    No,
    Yes,
};

// Draws the bar into `rect` and runs a clicked action in the same frame.
void message_action_bar(app::App& app, ui::Ui& ui, ui::Rect rect, app::TimelineMessage const& message, bool in_room,
    Interactive interactive);

// Runs one action on the App, as a click on its button does; `anchor` is
// the button (where the quick reaction popup opens).
void run_message_action(app::App& app, ui::Context& ctx, std::string_view label, app::TimelineMessage const& message,
    app::Rect anchor);

}
