#pragma once

// The edit row that replaces a task's text while it is edited, and the
// confirmation under a task whose delete button was clicked.

#include "app/task_panel.h"
#include "ui/core/ui.h"
#include "views/tasks/task_action.h"

#include <optional>
#include <set>

namespace tasks {

enum class EditClose : uint8_t {
    No,
    Yes,
};

// Save, or Enter ending the edit, with a non-blank text pushes EditText and
// asks to close; Cancel asks to close; a blank text does nothing.
EditClose edit_item_row(ui::Ui& ui, std::int32_t item_id, std::string& text,
    std::optional<app::FocusTarget>& focus_request, Actions& actions);

void confirm_delete_item(ui::Ui& ui, std::set<std::int32_t>& expanded, std::optional<std::int32_t>& confirm,
    records::TaskItem const& item, Actions& actions);

}
