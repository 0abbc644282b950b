#pragma once

// One task list in the room's Tasks section: the header (title, done count,
// Rename and Delete for those who may manage the list) or the rename row,
// the progress bar, the delete confirmation, the tasks and the add-task
// row. The body only changes the panel's interface fields and pushes
// actions; nothing is sent while it draws.

#include "app/task_panel.h"
#include "ui/core/ui.h"
#include "views/tasks/task_action.h"
#include "views/tasks/task_viewer.h"

#include <map>
#include <string>

namespace tasks {

void list_body(ui::Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions,
    TaskViewer const& viewer);

// The pieces of the body, drawn one by one by the section's virtual list
// so that only the tasks in view are laid out.
// Header or rename row, progress bar and delete confirmation.
void list_top(ui::Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions,
    TaskViewer const& viewer);
// One task in its frame (filled while expanded).
void item_in_frame(ui::Ui& ui, records::TaskItem const& item, records::TaskList const& list,
    app::TaskPanelState& state, Actions& actions, TaskViewer const& viewer);
// The add-task row with the space above it.
void list_bottom(ui::Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions);

void progress_and_count(ui::Ui& ui, records::TaskList const& list);
void add_task_field(ui::Ui& ui, std::map<std::int32_t, std::string>& add_texts, records::TaskList const& list,
    Actions& actions);

// The width of the header's title area.
float title_area_width(float available, float count_width, bool manages);

}
