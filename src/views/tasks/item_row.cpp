/*
 * Draws one task: a row with the status circle, the text column and the delete button, then the
 * delete question and the detail if they are open. item_block calls item_row first, so a click on
 * the delete button brings up the question in the same frame. Panel state keyed by task id decides
 * which task shows an editor, a question or its detail. The task is only read; changes to it leave
 * as actions.
 */
#include "views/tasks/item_row.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/palette.h"
#include "views/tasks/edit_row.h"
#include "views/tasks/item_detail.h"
#include "views/tasks/task_widgets.h"

#include <fmt/format.h>

namespace tasks {

using namespace ui;

std::string comment_count_text(std::int64_t count)
{
    if (count < 1)
        return {};
    return count == 1 ? std::string("1 comment") : fmt::format("{} comments", count);
}

std::vector<std::string> meta_parts(TaskViewer const& viewer, records::TaskItem const& item)
{
    std::vector<std::string> parts;
    if (item.assignee_id)
        parts.push_back(fmt::format("@{}", person_name(viewer, *item.assignee_id, item.assignee_name)));
    if (auto count = comment_count_text(item.comment_count); !count.empty())
        parts.push_back(std::move(count));
    return parts;
}

namespace {

void meta_line(Ui& ui, TaskViewer const& viewer, records::TaskItem const& item)
{
    auto const& p = theme::active_palette();
    auto parts = meta_parts(viewer, item);
    if (parts.empty())
        return;
    ui.horizontal_wrapped([&](Ui& row) {
        row.set_item_spacing_x(10);
        std::size_t i = 0;
        // meta_parts puts the assignee first when assignee_id is present, so the same test tells
        // whether parts[0] is the name to accent. If the two tests differed, a comment count could
        // get the name's colour.
        if (item.assignee_id)
            label(row, parts[i++], TextFormat::simple(12, 600, p.accent_text));
        for (; i < parts.size(); ++i)
            label(row, parts[i], TextFormat::simple(12, 400, p.text_muted));
    });
}

void stuck_note(Ui& ui, std::string_view note)
{
    auto const& p = theme::active_palette();
    ui.add_space(2);
    auto response = Frame::none()
                        .with_fill(p.warning_soft)
                        .with_inner_margin(Margin { 10, 8, 6, 6 })
                        .with_rounding(CornerRadii { 0, 8, 0, 8 })
                        .show(ui, [&](Ui& box) { box.horizontal_top([&](Ui& row) { notice_line(row, note); }); });
    // The accent strip is painted afterwards because the box's height is known only once the note
    // has been laid out.
    Rect r = response.rect;
    ui.painter().rect_filled(Rect::from_min_size(r.min, { 3, r.height() }), 0, p.warning);
}

void item_body(Ui& ui, records::TaskItem const& item, app::TaskPanelState& state, Actions& actions,
    TaskViewer const& viewer, float width)
{
    auto const& p = theme::active_palette();
    ui.set_min_width(width);
    ui.set_item_spacing_y(3);
    if (state.editing && state.editing->first == item.id) {
        if (edit_item_row(ui, item.id, state.editing->second, state.focus_request, actions) == EditClose::Yes) {
            state.editing.reset();
            ui.ctx().request_repaint();
        }
    } else {
        bool done = is_done(item.status);
        wrapped_text(ui, item.text, TextFormat::simple(14, 400, done ? p.text_muted : p.text), done ? Struck::Yes : Struck::No);
    }
    meta_line(ui, viewer, item);
    if (is_blocked(item.status) && item.note && !item.note->empty())
        stuck_note(ui, *item.note);
}

void item_row(Ui& ui, records::TaskItem const& item, app::TaskPanelState& state, Actions& actions,
    TaskViewer const& viewer)
{
    ui.set_item_spacing_x(10);
    auto circle = status_icon(ui, item.status, 20);
    circle.on_hover_text(status_hover_text(item.status));
    circle.test_id(fmt::format("task-status-{}", item.id));
    if (circle.clicked)
        actions.push_back(action::ToggleDone { item.id });

    // Measured after the circle, so this is what the row has left: 300 gives 262, and anything
    // below 98 gives the minimum of 60.
    float width = body_width(ui.available_width());
    bool editing = state.editing && state.editing->first == item.id;
    // The edit row is drawn inside the column and may close it; remember
    // whether it was open when the row began.
    ui.vertical([&](Ui& column) {
        column.set_width(width);
        item_body(column, item, state, actions, viewer, width);
    });
    // Ends the row even when the edit was closed in this frame: Save and Cancel lie inside the
    // column, and a click on them could otherwise also toggle the expansion. It also leaves out
    // the delete button during an edit.
    if (editing)
        return;
    // Must be read before the delete button is added, while the column is still the last child.
    Rect column = ui.last_child_rect();
    auto body = ui.interact(column, ui.make_id("task-body", item.id), Sense::click_only());
    body.test_id(fmt::format("task-body-{}", item.id));
    if (body.hovered)
        body.on_hover_cursor(Cursor::PointingHand);
    if (body.clicked) {
        // erase doubles as the test: it returns 1 for an expanded task, which is thereby
        // collapsed, and 0 for a collapsed one, which is then inserted.
        if (state.expanded.erase(item.id) == 0) {
            state.expanded.insert(item.id);
            // Expanding a task again while its comments are held sends no second request.
            if (!state.comments.contains(item.id))
                actions.push_back(action::LoadComments { item.id });
        }
        ui.ctx().request_repaint();
    }
    auto trash = delete_button(ui, 28);
    trash.test_id(fmt::format("task-delete-{}", item.id));
    if (trash.clicked) {
        state.confirm_delete_item = item.id;
        ui.ctx().request_repaint();
    }
}

void item_expansion(Ui& ui, records::TaskItem const& item, records::TaskList const& list, app::TaskPanelState& state,
    Actions& actions, TaskViewer const& viewer)
{
    ui.horizontal_top([&](Ui& row) {
        // The circle's 20 plus the row's spacing of 10, which lines the detail up with the text.
        row.add_space(30);
        row.vertical([&](Ui& column) { item_detail(column, state, viewer, list, item, actions); });
    });
}

}

void item_block(Ui& ui, records::TaskItem const& item, records::TaskList const& list, app::TaskPanelState& state,
    Actions& actions, TaskViewer const& viewer, bool expanded)
{
    ui.set_min_width(ui.available_width());
    ui.add_space(6);
    ui.horizontal_top([&](Ui& row) { item_row(row, item, state, actions, viewer); });
    ui.add_space(6);
    if (state.confirm_delete_item == item.id) {
        confirm_delete_item(ui, state.expanded, state.confirm_delete_item, item, actions);
        ui.add_space(6);
    }
    // The flag was read by the caller before the row was drawn, so a click on the body shows or
    // hides the detail in the next frame.
    if (expanded) {
        item_expansion(ui, item, list, state, actions, viewer);
        ui.add_space(10);
    }
}

}
