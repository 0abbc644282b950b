#pragma once

// The assignee picker's content (a search field, "Nobody" and the matching
// people) and the small people helpers the task widgets share.

#include "ui/core/ui.h"
#include "views/tasks/task_viewer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tasks {

// The people whose name contains the trimmed, lower-cased search, in the
// viewer's order; everyone for a blank search.
std::vector<Person const*> picker_matches(TaskViewer const& viewer, std::string_view search);

// Draws the picker into its popup. A choice (a key, empty for Nobody) goes
// into `result` and closes the popup.
void assignee_picker(ui::Ui& ui, records::TaskItem const& item, std::string& search, TaskViewer const& viewer,
    std::string_view assigned, std::optional<std::string>& result);

// The person's loaded picture in a circle, else the initials.
void person_avatar(ui::Painter& painter, ui::Rect rect, TaskViewer const& viewer, std::string_view key,
    std::string_view name);

// One selectable row of the picker; true when clicked.
bool person_row(ui::Ui& ui, TaskViewer const& viewer, std::string_view key, std::string_view name, bool selected);

}
