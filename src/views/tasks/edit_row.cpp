/*
 * Draws the inline editor for a task's text and the question shown before a task is deleted.
 * Results leave as pushed actions, the task itself being read-only here. The editor types straight
 * into the caller's string and reports through EditClose when the caller should drop it, whereas
 * the deletion question clears its own pending id.
 */
#include "views/tasks/edit_row.h"

#include "app/text.h"
#include "ui/core/widgets.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/text_field.h"
#include "views/tasks/task_widgets.h"

#include <fmt/format.h>

namespace tasks {

using namespace ui;

EditClose edit_item_row(Ui& ui, std::int32_t item_id, std::string& text, std::optional<app::FocusTarget>& focus_request,
    Actions& actions)
{
    auto const& p = theme::active_palette();
    return ui.horizontal([&](Ui& row) {
        app::FocusTarget me { "edit-task", item_id };
        Response field;
        // Keeps 140 for the two buttons: a row of 400 gives the field 260, and one narrower than
        // 140 gives it 0 instead of a negative width.
        row.allocate_ui_with_layout({ std::max(row.available_width() - 140, 0.0f), 34 }, Layout::top_down(Align::Min), [&](Ui& area) {
            field = kit::text_field(area, field_id(me), text, "Task", { .height = 34, .corner_radius = 8 });
            field.test_id(fmt::format("edit-task-{}", item_id));
        });
        take_focus_request(row, focus_request, me);
        bool save = kit::primary_button(row, kit::no_icon, "Save", 30, kit::Width::Fitted, 0).clicked;
        bool cancel = kit::secondary_button(row, kit::no_icon, "Cancel", 30, kit::Width::Fitted, 0, p.text).clicked;
        if ((save || submitted_by_enter(row, field)) && !app::is_blank(text)) {
            actions.push_back(action::EditText { text, item_id });
            return EditClose::Yes;
        }
        return cancel ? EditClose::Yes : EditClose::No;
    });
}

void confirm_delete_item(Ui& ui, std::set<std::int32_t>& expanded, std::optional<std::int32_t>& confirm,
    records::TaskItem const& item, Actions& actions)
{
    switch (confirm_box(ui, "Delete this task?")) {
    case Choice::Delete:
        // The id leaves the expanded set too, so that it doesn't linger there after the deletion.
        expanded.erase(item.id);
        actions.push_back(action::DeleteItem { item.id });
        confirm.reset();
        break;
    case Choice::Cancel:
        confirm.reset();
        break;
    case Choice::None:
        break;
    }
}

}
