#pragma once

// The conversation under an open task: its comments and the activity
// entries the service records when the status changes, a confirmation
// before a comment is deleted, and the composer for a new comment.

#include "app/task_panel.h"
#include "ui/core/ui.h"
#include "views/tasks/task_action.h"
#include "views/tasks/task_viewer.h"

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace tasks {

void comment_list(ui::Ui& ui, app::TaskPanelState& state, TaskViewer const& viewer, records::TaskList const& list,
    records::TaskItem const& item, Actions& actions);
void comment_composer(ui::Ui& ui, std::map<std::int32_t, std::string>& inputs, records::TaskItem const& item,
    Actions& actions);

// The author shown for a comment: the person's name among the viewer's
// people, the name the comment carries, "someone" for an unknown key and
// "Someone" for a comment without a key or a name.
std::string comment_author(TaskViewer const& viewer, records::TaskComment const& comment);

// "%H:%M" for a comment of today (local calendar date), "%-d %b" for an
// older one, empty when the time is not RFC 3339.
std::string comment_time_label(std::string_view created_at, std::chrono::system_clock::time_point now);

// What an activity entry's heading says after the name; empty for a comment.
std::string_view activity_verb(std::string_view kind);

}
