#pragma once

// What a task widget asks for while it is drawn. The widgets append these to
// a list of the frame; once drawing is over the list's owner hands it to
// apply_actions, which turns each into a request to the service (or, for a
// few, a change of the panel's local state). The lists themselves change
// only when the service's answer arrives.

#include "app/app.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tasks {

namespace action {

// Done becomes open; open or blocked becomes done.
struct ToggleDone {
    std::int32_t item_id { 0 };
};
struct SetStatus {
    // "done" or "open".
    std::string status;
    std::int32_t item_id { 0 };
};
struct MarkStuck {
    std::string note;
    std::int32_t item_id { 0 };
};
struct SetAssignee {
    // A user key; empty for nobody. Sent as it is.
    std::string assignee;
    std::int32_t item_id { 0 };
};
struct EditText {
    std::string text;
    std::int32_t item_id { 0 };
};
struct DeleteItem {
    std::int32_t item_id { 0 };
};
struct AddComment {
    std::string body;
    std::int32_t item_id { 0 };
};
struct DeleteComment {
    std::int32_t item_id { 0 };
    std::int32_t comment_id { 0 };
};
struct LoadComments {
    std::int32_t item_id { 0 };
};
struct CreateList {
    std::string title;
    std::vector<std::string> items;
};
struct RenameList {
    std::string title;
    std::int32_t list_id { 0 };
};
struct DeleteList {
    std::int32_t list_id { 0 };
};
struct AddItem {
    std::string text;
    std::int32_t list_id { 0 };
};
// Opens the room's Tasks section and brings the list into view.
struct OpenList {
    std::int32_t list_id { 0 };
};

}

using TaskAction = std::variant<action::ToggleDone, action::SetStatus, action::MarkStuck, action::SetAssignee,
    action::EditText, action::DeleteItem, action::AddComment, action::DeleteComment, action::LoadComments,
    action::CreateList, action::RenameList, action::DeleteList, action::AddItem, action::OpenList>;

// The actions one frame's widgets pushed, in order.
using Actions = std::vector<TaskAction>;

// Applies the actions of one frame in the order they were pushed, for the
// open room. Texts are trimmed here but not filtered: the widgets push only
// non-empty ones.
void apply_actions(app::App& app, std::int32_t room_id, std::vector<TaskAction> actions);

}
