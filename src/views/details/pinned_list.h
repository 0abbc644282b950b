#pragma once

// The Pinned section's list: one row per pinned message of the open room,
// its sender and a one-line excerpt. A click on the row asks to jump to the
// message; a click on its X unpins it.

#include "app/app.h"
#include "app/timeline.h"
#include "ui/core/ui.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// A message on one line: line feeds become spaces and more than 160
// characters are cut with "…".
std::string one_line_excerpt(std::string_view text);
// The row's text: line feeds become spaces and more than 160 characters
// are cut with "…"; a message without text shows the paperclip.
std::string pinned_excerpt(std::string_view text);

// Draws the rows in the scroll area "pins" (at most 280 tall), or the empty
// text; returns the id of the message whose row was clicked.
std::optional<std::string> pinned_list(app::Timeline const& pins, app::App& app, Ui& ui);

}
