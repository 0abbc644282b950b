#pragma once

// The two call surfaces the root view shows while the App holds a call: the
// full-window call screen and, in the wide layout while a call rings, the
// incoming-call banner (call_screen and incoming_call_banner in screens.h).
// These views only read the call and call the App's actions; the muted flag
// is the one thing they change themselves.

#include "app/app.h"
#include "ui/core/color.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <string>
#include <string_view>

namespace ui {

struct CallStatusLine {
    std::string text;
    Color color;
};

// The status under the peer's name, by phase; a connected call counts its
// minutes and seconds from `now` back to its connected instant (0:00
// without one), never wrapping into hours.
CallStatusLine call_status_line(app::ActiveCall const& call, app::Instant now);

// The avatar with its pulsing ring (but once connected), the name and the
// status line.
void call_header(app::App& app, Ui& ui, CallStatusLine const& status);

// Decline and Accept while ringing, Mute or Unmute and End otherwise.
void call_screen_buttons(app::App& app, Ui& ui);

// A round button with its caption under it, exactly `size` wide; true when
// clicked or activated from the keyboard. `id` names it for tests.
bool round_caption_button(Ui& ui, std::string_view id, icons::Icon icon, float size, Color fill, Color icon_color,
    std::string_view caption);

}
