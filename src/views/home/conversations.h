#pragma once

// The conversations column: the private conversations in the App's order,
// each with the peer's avatar and name, the time and a one-line preview of
// the last message, and an unread mark. Its row is also the side list's.

#include "app/app.h"
#include "ui/core/ui.h"

#include <optional>
#include <string>
#include <string_view>

namespace home {

void conversations_column(app::App& app, ui::Ui& ui);

struct ConversationListOptions {
    // The list's own id (its scroll position is kept under it).
    ui::Id id;
    float avatar { 38 };
    float spacing { 2 };
};
// Draws the rows of `app.account.conversations` (only those in view) and gives the
// key of the row clicked; an empty list draws nothing.
std::optional<std::string> conversation_list(app::App& app, ui::Ui& ui, ConversationListOptions const& options);
// The rows, or the empty state of the dashboard's column.
std::optional<std::string> conversation_rows(app::App& app, ui::Ui& ui);

struct ConversationRow {
    std::string_view key;
    std::string_view name;
    std::string_view preview;
    std::string_view time;
    std::optional<std::string> const& photo;
    std::uint32_t unread { 0 };
    bool selected { false };
};
// One row 16 + avatar high across the available width; true when clicked.
bool conversation_row(app::App& app, ui::Ui& ui, ConversationRow const& row, float avatar);
void conversation_preview(app::App& app, ui::Ui& ui, std::string_view text, bool unread, float width);

// "Direct message" for a blank text, else the text on one line.
std::string conversation_preview_text(std::string_view last_message);

struct ConversationRowColumns {
    float text_left { 0 };
    float time_right { 0 };
    // The name's width; never under 40, even if it then runs under the time.
    float name_width { 0 };
};
// `time_width` is 0 when the row shows no time.
ConversationRowColumns conversation_row_columns(ui::Rect row, float avatar, float time_width);

}
