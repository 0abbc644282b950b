#pragma once

// One task of a list body: the status circle, the text (or the edit row)
// with its assignee, comment count and stuck note, the delete button, the
// delete confirmation under it and, while expanded, the task's detail.

#include "app/task_panel.h"
#include "ui/core/ui.h"
#include "views/tasks/task_action.h"
#include "views/tasks/task_viewer.h"

#include <string>
#include <vector>

namespace tasks {

void item_block(ui::Ui& ui, records::TaskItem const& item, records::TaskList const& list, app::TaskPanelState& state,
    Actions& actions, TaskViewer const& viewer, bool expanded);

// The meta parts of a task, in order: "@name" of the assignee and the
// comment count; empty when there is neither.
std::vector<std::string> meta_parts(TaskViewer const& viewer, records::TaskItem const& item);

// "1 comment", "12 comments"; empty below 1.
std::string comment_count_text(std::int64_t count);

// The hover text of the status circle.
inline char const* status_hover_text(std::string_view status) { return is_done(status) ? "Reopen" : "Done"; }

// The width of the text column next to the circle and the delete button.
inline float body_width(float available) { return std::max(available - 28 - 10, 60.0f); }

}
