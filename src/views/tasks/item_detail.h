#pragma once

// The detail of an open task: Done or Reopen, Stuck, the assignee chip with
// its picker and the Edit button in one row; the stuck-note editor while
// the task is being marked stuck; then the comments and the composer.

#include "app/task_panel.h"
#include "ui/core/color.h"
#include "ui/core/id.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"
#include "views/tasks/task_action.h"
#include "views/tasks/task_viewer.h"

#include <optional>
#include <string>
#include <string_view>

namespace tasks {

void item_detail(ui::Ui& ui, app::TaskPanelState& state, TaskViewer const& viewer, records::TaskList const& list,
    records::TaskItem const& item, Actions& actions);

enum class Outlined : uint8_t {
    No,
    Yes,
};
ui::Response status_pill(ui::Ui& ui, ui::icons::Icon icon, std::string_view label, ui::Color fill, ui::Color content,
    Outlined outlined);

// The assignee picker's popup of a task (open while the toolkit says so).
inline ui::Id assignee_popup_id(std::int32_t item_id) { return ui::Id::make("assignee-popup", item_id); }

// Opens the edit row of the task, focused.
void edit_button(ui::Ui& ui, app::TaskPanelState& state, records::TaskItem const& item);

// The chip's text: "Assign" without an assignee, else the person's name.
std::string assignee_chip_text(TaskViewer const& viewer, records::TaskItem const& item);

// What a choice in the picker pushes: nothing when it names the assignee
// the task already has (none counting as the empty key).
std::optional<action::SetAssignee> assignment_change(records::TaskItem const& item, std::optional<std::string> const& choice);

}
