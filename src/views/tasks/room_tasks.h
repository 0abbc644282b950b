#pragma once

// The Tasks section of the room details: a header with the summary of all
// tasks and "New list", the new-list form, an empty state, and the lists of
// the open room. The room details call room_tasks while the section is
// open; it applies what its widgets asked for after drawing.

#include "app/app.h"
#include "ui/core/ui.h"
#include "views/tasks/task_viewer.h"

#include <string>

namespace tasks {

// Whether Tasks is the only open section of the room details: then the
// lists take the remaining height, else at most 420 points.
enum class OnlySection : uint8_t {
    No,
    Yes,
};

void room_tasks(app::App& app, ui::Ui& ui, OnlySection only);

// "Nothing yet", "All done", "3 open" or "2 open · 1 stuck".
std::string summary_text(TaskCounts const& counts);
TaskCounts count_room_tasks(std::vector<records::TaskList> const& lists);

}
