#pragma once

// Small questions views and the App's per-frame logic ask the GUI context:
// typed frame memory by id, key and pointer queries (some of which consume
// this frame's key presses so that later widgets do not see them), window
// focus and close requests, dropped files and text widths.

#include "ui/core/context.h"
#include "ui/core/style.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::ctx {

std::optional<float> temp_get_f32(Context& ctx, Id id);
std::optional<uint32_t> temp_get_u32(Context& ctx, Id id);
std::optional<bool> temp_get_bool(Context& ctx, Id id);
void temp_set_u32(Context& ctx, Id id, uint32_t value);
// Stores the rectangle's height (bottom minus top) as a 32-bit float.
void temp_set_height(Context& ctx, Id id, Rect rect);
void temp_set_bool(Context& ctx, Id id, bool value);
// One 64-bit float under a fixed key, for the task views.
void temp_set_f64(Context& ctx, double value);
std::optional<double> temp_get_f64(Context& ctx);

// Removes and returns the integer under "room-password-opened".
std::optional<uint32_t> take_room_password_opened(Context& ctx);
void set_room_password_opened(Context& ctx, uint32_t value);

using AdminProbe = std::array<uint8_t, 16>;
// Appends a record to the list under "admin-probe", creating it when absent.
void push_admin_probe(Context& ctx, AdminProbe const& record);
std::vector<AdminProbe> admin_probes(Context& ctx);

// Removes every press of Enter with Ctrl up, then every such press of
// Escape; each flag tells whether one was removed.
std::pair<bool, bool> enter_escape(Context& ctx);
// Removes every press of Escape with Ctrl up.
bool escape_pressed(Context& ctx);
// (Enter without Shift pressed, Escape pressed), removing nothing.
std::pair<bool, bool> enter_pressed(Context& ctx);
// Enter without Shift pressed, removing nothing.
bool enter_pressed_2(Context& ctx);
// Removes every text paste from this frame's input.
void paste_event(Context& ctx);
bool pointer_button(Context& ctx, PointerButton button);
// Some button was pressed this frame with the pointer known and outside
// the rectangle (its edges count as inside).
bool pressed_outside(Context& ctx, Rect rect);
// The latest click was less than 0.3 s ago.
bool recent_click(Context& ctx);
bool close_requested(Context& ctx);
// The window has the focus and is not known to be minimised.
bool window_focused(Context& ctx);
// A copy of the files dropped on the window in this frame.
std::vector<DroppedFile> take_dropped_files(Context& ctx);

// The advance of U+25A1 (white square) in a font, at weight 400.
float placeholder_width(Context& ctx, FontId font);
// One-line width of a text in the proportional font at 12.2 points.
float layout_width_12(Context& ctx, std::string_view text);
// The widest one-line width of the texts at 13.5 points; 0 for none.
float max_width_13(Context& ctx, std::span<std::string const> texts);

}
