#pragma once

// What the message body draws around the bubble that other views supply:
// the link preview card, the attachments and the body of a task-list card
// (the reactions row is in reactions.h). The body calls each where it
// belongs, and the row's cached height is measured again when the
// message's files, reactions or text change.

#include "app/app.h"
#include "app/timeline.h"
#include "ui/core/ui.h"
#include "views/chat/message_view.h"

#include <cstdint>
#include <string_view>

namespace chat {

// Under the text of a message that is neither deleted nor being edited;
// `context` is the one the text was split with.
void link_preview_card(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, MessageContext const& context,
    float width);

// Under a message that is not deleted and has files, as wide as the column.
void attachments(app::App& app, ui::Ui& ui, app::TimelineMessage const& message, float max_width);

}

namespace tasks {

// The inside of the task-list card of a room message (title, items,
// progress, actions), or "This task list was deleted." when no list of the
// room has the id.
void task_list_card(app::App& app, ui::Ui& ui, std::int32_t list_id, std::string_view message_text);

}
