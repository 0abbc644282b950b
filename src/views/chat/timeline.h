#pragma once

// The rows of the open conversation's timeline as the message list draws
// them: each message with what stands above it (the NEW MESSAGES marker, a
// day separator), call rows, the avatar of a group's first message and the
// beginning-of-history line.

#include "views/chat/message_view.h"
#include "views/chat/timeline_rows.h"

#include <chrono>
#include <optional>
#include <string>

namespace chat {

struct TimelineFrame {
    MessageContext context;
    std::optional<std::string> highlight_id;
    double now { 0 };
    std::chrono::year_month_day today;
    // Side margins of the rows.
    float margin { 10 };
};

void timeline_row(app::App& app, ui::Ui& row, app::TimelineMessage const& message, RowShape const& shape,
    TimelineFrame const& frame);

void beginning_label(ui::Ui& ui, std::string_view text);
void empty_conversation(ui::Ui& ui, std::string_view title, std::string_view text);

// "Welcome to {}" names the room by its entry in the room list, else by id.
std::string room_display_name(app::App const& app, std::int32_t room_id);

}
