#pragma once

// The smaller pieces of the composer's input row and the typing pill,
// shared by composer.cpp and its tests.

#include "app/app.h"
#include "ui/core/ui.h"
#include "views/chat/composer.h"

#include <optional>
#include <string>

namespace chat {

void attach_button(app::App& app, Layout layout, ui::Ui& row);
// Paints the emoji button in a cell the caller allocated and acts on its click.
void emoji_button(app::App& app, ui::Ui& ui, ui::Rect cell, ui::Response const& response);
// The spinner and "Sending…" line that stand in for the field during an upload.
void sending_state(std::uint32_t files, ui::Ui& row);

// Who is typing in the open conversation, as one line; none when nobody is.
std::optional<std::string> typing_line(app::App const& app);
// Whether the typing pill shows, without formatting its line.
bool someone_typing(app::App const& app);
// The room the pill takes above the composer: the newest message is kept
// clear of it.
inline constexpr float typing_pill_clearance = 36;
void typing_pill(app::App& app, ui::Context& ctx, ui::Rect panel, Layout layout);

// The mention box over the field: follows the text before the cursor and
// inserts the picked name. `enter_taken` and `escape_taken` are the keys
// taken for the box before the field was drawn.
void mention_box(app::App& app, ui::Id field_id, ui::Rect field, bool enter_taken, bool escape_taken, ui::Ui& ui);

}
