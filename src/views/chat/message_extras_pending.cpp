// Empty places of the message body for the views that do not exist yet
// (see message_extras.h).

#include "views/chat/message_extras.h"

#include "ui/kit/palette.h"

#include <algorithm>

namespace chat {

void link_preview_card(app::App&, ui::Ui&, app::TimelineMessage const&, MessageContext const&, float) { }

void attachments(app::App&, ui::Ui&, app::TimelineMessage const&, float) { }

}

namespace tasks {

// The card shows its title until the task views fill it.
void task_list_card(app::App& app, ui::Ui& ui, std::int32_t list_id, std::string_view message_text)
{
    std::string_view title = message_text;
    auto const& lists = app.account.tasks.lists;
    auto it = std::find_if(lists.begin(), lists.end(), [&](auto const& list) { return list.id == list_id; });
    if (it != lists.end())
        title = it->title;
    auto galley = ui.ctx().layout_simple(title,
        ui::TextFormat { .size = 14.5f, .weight = 700, .color = ui::theme::active_palette().text });
    auto [rect, response] = ui.allocate_exact_size(galley->size(), ui::Sense::hover());
    ui.painter().galley(rect.min, galley);
}

}
