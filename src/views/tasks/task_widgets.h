#pragma once

// The small widgets the task views share: the warning line, the trash
// button, the status circle, the progress bar and a task's text.

#include "records/task.h"
#include "ui/core/frame.h"
#include "ui/core/response.h"
#include "ui/core/ui.h"

#include <span>
#include <string_view>

namespace tasks {

// A small alert icon and the text, for the note of a stuck task.
void notice_line(ui::Ui& ui, std::string_view text);

// The trash button of a task row or a comment, `side` × `side`; the icon sits
// near the top so it lines up with the first line of text beside it.
ui::Response delete_button(ui::Ui& ui, float side);

// The status circle: a gradient disc with a check when done, a warning disc
// when blocked, an outline otherwise.
ui::Response status_icon(ui::Ui& ui, std::string_view status, float side);

// Done tasks as the accent gradient from the left, blocked ones in the
// warning colour after them, open ones as bare track.
void progress_bar(ui::Ui& ui, std::span<records::TaskItem const> items);

// The widths the bar paints for done and blocked tasks over `width`.
struct ProgressWidths {
    float done { 0 };
    float blocked { 0 };
};
ProgressWidths progress_widths(std::span<records::TaskItem const> items, float width);

// "3/5": done tasks of all.
std::string done_count_text(std::span<records::TaskItem const> items);

enum class Struck : uint8_t {
    No,
    Yes,
};
// A wrapping label; struck through when asked, with a line over each row.
ui::Response wrapped_text(ui::Ui& ui, std::string_view text, ui::TextFormat const& format, Struck struck);

}

#include "app/task_panel.h"

namespace tasks {

// The widget id of a field named in the panel's focus requests.
ui::Id field_id(app::FocusTarget const& target);

// True once, when the request names this field: the request is used up and
// the field should take the focus. A row laid out unseen (measuring) leaves
// the request for the drawn pass.
bool take_focus_request(ui::Ui& ui, std::optional<app::FocusTarget>& request, app::FocusTarget const& field);

// The framed box around a multi-line field (a new list's tasks, a stuck
// note).
ui::Frame text_box_frame();

// Enter was pressed in the frame in which the field gave up the focus.
bool submitted_by_enter(ui::Ui& ui, ui::Response const& field);

}

namespace tasks {

enum class Choice : uint8_t {
    None,
    Delete,
    Cancel,
};
// The danger-tinted box with a question and Delete and Cancel at the right,
// under a list, a task or a comment.
Choice confirm_box(ui::Ui& ui, std::string_view question);

}
