/*
 * Draws the controls of an expanded task and turns clicks into actions or panel state. item_detail
 * lays out the button row first, then the stuck-note editor if one is open for this task, then the
 * comments and the composer; because the row runs first, a click on Stuck shows its editor in the
 * same frame. Changes to the task are pushed to actions, while drafts and focus requests sit in
 * TaskPanelState. The assignee popup differs: the toolkit's context keeps its open state, under an
 * id made from the task's.
 */
#include "views/tasks/item_detail.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/popup.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/wordmark.h"
#include "views/tasks/assignee_picker.h"
#include "views/tasks/comments.h"
#include "views/tasks/task_widgets.h"

#include <fmt/format.h>

namespace tasks {

using namespace ui;
using icons::Icon;

std::string assignee_chip_text(TaskViewer const& viewer, records::TaskItem const& item)
{
    // An empty key counts as no assignee, the same as a missing one.
    if (!item.assignee_id || item.assignee_id->empty())
        return "Assign";
    return person_name(viewer, *item.assignee_id, item.assignee_name);
}

std::optional<action::SetAssignee> assignment_change(records::TaskItem const& item, std::optional<std::string> const& choice)
{
    // No choice means nothing was picked in this frame. Without an assignee, the choice ""
    // compares equal and nothing is sent; with assignee "a" the choice "" differs, so an empty key
    // is sent.
    if (!choice || *choice == item.assignee_id.value_or(""))
        return std::nullopt;
    return action::SetAssignee { *choice, item.id };
}

Response status_pill(Ui& ui, Icon icon, std::string_view text, Color fill, Color content, Outlined outlined)
{
    auto const& p = theme::active_palette();
    auto galley = kit::text_galley(ui.ctx(), text, 12, 600, content);
    // 38 is what surrounds the text: 28 before it (10 margin, 13 icon, 5 gap) and 10 after, so a
    // text 40 wide makes a pill 78 wide. The space is claimed before the visibility test, which
    // keeps the layout the same when the pill is scrolled out of sight.
    auto [rect, response] = ui.allocate_exact_size({ galley->size().x + 38, 28 }, Sense::click_only());
    response.labelled(text);
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    if (!ui.is_rect_visible(rect))
        return response;
    auto& painter = ui.painter();
    Color border = outlined == Outlined::Yes ? (response.hovered ? p.border_strong : p.border) : Color::transparent();
    painter.rect(rect, CornerRadii::same(kit::pill_radius(rect)), fill, Stroke { 1, border });
    icons::paint_icon(painter, Rect::from_min_size({ rect.min.x + 10, rect.center().y - 6.5f }, { 13, 13 }), icon, content);
    painter.galley({ rect.min.x + 28, rect.center().y - galley->size().y / 2 }, galley);
    return response;
}

void edit_button(Ui& ui, app::TaskPanelState& state, records::TaskItem const& item)
{
    ui.set_item_spacing_x(2);
    auto response = icons::icon_button(ui, Icon::Edit, icons::Tone::Normal, "Edit");
    response.test_id(fmt::format("task-edit-{}", item.id));
    if (response.clicked) {
        // Typing goes into a copy of the text, not into the task. There is one editing slot, so
        // starting here drops an unsaved edit of another task.
        state.editing = std::pair { item.id, item.text };
        state.focus_request = app::FocusTarget { "edit-task", item.id };
        // The task's text was drawn earlier in this frame, so the edit row can't appear before the
        // next one.
        ui.ctx().request_repaint();
    }
}

namespace {

void assignee_chip(Ui& ui, app::TaskPanelState& state, TaskViewer const& viewer, records::TaskItem const& item,
    Actions& actions)
{
    auto const& p = theme::active_palette();
    std::string assigned = item.assignee_id.value_or("");
    // Cut to 150 so that a long name can't stretch the chip.
    auto text = kit::elide(ui.ctx(), assignee_chip_text(viewer, item), 12.5f, 600, 150);
    auto galley = kit::text_galley(ui.ctx(), text, 12.5f, 600, assigned.empty() ? p.text_secondary : p.text);
    // 60 is 33 before the text (4 margin, 22 avatar, 7 gap) and 27 after it (5 gap, 13 arrow, 9
    // margin): a text 50 wide gives a chip 110 wide.
    auto [rect, response] = ui.allocate_exact_size({ galley->size().x + 60, 30 }, Sense::click_only());
    Id popup = assignee_popup_id(item.id);
    response.on_hover_text("Assignee");
    response.test_id(fmt::format("assignee-chip-{}", item.id));
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    if (response.clicked) {
        // Cleared on every toggle, so a click that opens the picker starts it without a leftover
        // search.
        state.assignee_search.clear();
        ui.ctx().toggle_popup(popup);
        ui.ctx().request_repaint();
    }
    // Stays lit while the popup is open, even after the pointer has moved onto the picker.
    bool lit = response.hovered || ui.ctx().is_popup_open(popup);
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        painter.rect(rect, CornerRadii::same(kit::pill_radius(rect)), lit ? p.control_hover : p.control,
            Stroke { 1, lit ? p.border_strong : p.border });
        Rect avatar = Rect::from_min_size({ rect.min.x + 4, rect.center().y - 11 }, { 22, 22 });
        if (assigned.empty()) {
            painter.circle_filled(avatar.center(), 11, p.accent_soft);
            icons::paint_icon(painter, Rect::from_center_size(avatar.center(), { 12, 12 }), Icon::UserPlus, p.accent_text);
        } else {
            person_avatar(painter, avatar, viewer, assigned, text);
        }
        painter.galley({ rect.min.x + 33, rect.center().y - galley->size().y / 2 }, galley);
        icons::paint_icon(painter, Rect::from_min_size({ rect.max.x - 9 - 13, rect.center().y - 6.5f }, { 13, 13 }),
            Icon::ChevronDown, p.text_muted);
    }

    PopupOptions options;
    options.gap = 6;
    options.align_right = false;
    options.width = 248;
    options.frame = Frame::none()
                        .with_fill(p.surface)
                        .with_stroke({ 1, p.border_strong })
                        .with_rounding(CornerRadii::same(12))
                        .with_shadow(Shadow { { 0, 18 }, 50, 0, p.shadow });
    // A row laid out unseen to learn its height draws no popup: the popup
    // lives on its own layer and would take the same keys twice.
    if (ui.ctx().is_measuring())
        return;
    // Stays empty unless a choice is made in this frame; assignment_change then drops one that
    // changes nothing.
    std::optional<std::string> result;
    Popup(popup, rect, options).show(ui.ctx(), [&](Ui& content) {
        content.set_enclosing_popup(popup);
        assignee_picker(content, item, state.assignee_search, viewer, assigned, result);
    });
    if (auto change = assignment_change(item, result))
        actions.push_back(std::move(*change));
}

void item_actions(Ui& ui, records::TaskItem const& item, Actions& actions, app::TaskPanelState& state,
    TaskViewer const& viewer)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_x(6);
    // This pair and the Stuck pill below are tested separately: the first pill is Done or Reopen,
    // and Stuck is added whenever the task isn't already blocked.
    if (!is_done(item.status)) {
        auto done = status_pill(ui, Icon::Check, "Done", p.accent_soft, p.accent_text, Outlined::No);
        if (done.test_id(fmt::format("task-done-{}", item.id)).clicked)
            actions.push_back(action::SetStatus { "done", item.id });
    } else {
        auto reopen = status_pill(ui, Icon::Reply, "Reopen", p.control_hover, p.text, Outlined::Yes);
        if (reopen.test_id(fmt::format("task-reopen-{}", item.id)).clicked)
            actions.push_back(action::SetStatus { "open", item.id });
    }
    if (!is_blocked(item.status)) {
        auto stuck = status_pill(ui, Icon::Alert, "Stuck", p.warning_soft, p.warning, Outlined::No);
        if (stuck.test_id(fmt::format("task-stuck-{}", item.id)).clicked) {
            // Opens the editor with an empty note and leaves the status alone; MarkStuck is pushed
            // once the editor is confirmed. With a single slot, a half-written note for this task
            // or another is discarded.
            state.stuck_note = std::pair { item.id, std::string() };
            state.focus_request = app::FocusTarget { "stuck-note", item.id };
            ui.ctx().request_repaint();
        }
    }
    assignee_chip(ui, state, viewer, item, actions);
    ui.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) { edit_button(right, state, item); });
}

// True when the editor asks to close.
bool stuck_note_editor(Ui& ui, app::TaskPanelState& state, records::TaskItem const& item, Actions& actions)
{
    auto const& p = theme::active_palette();
    // Requires an open stuck_note, which item_detail checks before the call. The reference points
    // into that slot, so the slot must not be reset while the editor runs; closing is therefore
    // reported through the return value.
    auto& note = state.stuck_note->second;
    app::FocusTarget me { "stuck-note", item.id };
    text_box_frame().show(ui, [&](Ui& box) {
            auto output = TextEdit::multiline(note)
                              .id(field_id(me))
                              .frame(false)
                              .hint_text("What\u2019s the problem? (optional)")
                              .hint_color(p.text_muted)
                              .desired_rows(2)
                              .desired_width(box.available_width())
                              .show(box);
            output.response.test_id(fmt::format("stuck-note-{}", item.id));
            take_focus_request(box, state.focus_request, me);
        });
    bool close = false;
    ui.with_layout(Layout::right_to_left(Align::Center), [&](Ui& row) {
        auto ink = Color::rgb(29, 20, 5);
        auto galley = kit::text_galley(row.ctx(), "Mark as stuck", 13, 600, ink);
        auto [rect, mark] = row.allocate_exact_size({ galley->size().x + 44, 32 }, Sense::click_only());
        mark.labelled("Mark as stuck");
        if (mark.hovered)
            mark.on_hover_cursor(Cursor::PointingHand);
        if (row.is_rect_visible(rect)) {
            row.painter().rect_filled(rect, 8, p.warning);
            icons::paint_icon(row.painter(), Rect::from_min_size({ rect.min.x + 12, rect.center().y - 7 }, { 14, 14 }), Icon::Alert, ink);
            row.painter().galley({ rect.min.x + 32, rect.center().y - galley->size().y / 2 }, galley);
        }
        if (mark.clicked) {
            // The note is optional, so it is pushed even when empty, without the blank test that
            // edit_item_row makes.
            actions.push_back(action::MarkStuck { note, item.id });
            close = true;
        }
        if (kit::secondary_button(row, kit::no_icon, "Cancel", 32, kit::Width::Fitted, 0, p.text).clicked)
            close = true;
    });
    return close;
}

}

void item_detail(Ui& ui, app::TaskPanelState& state, TaskViewer const& viewer, records::TaskList const& list,
    records::TaskItem const& item, Actions& actions)
{
    ui.set_item_spacing_y(8);
    ui.horizontal_wrapped([&](Ui& row) { item_actions(row, item, actions, state, viewer); });
    // Several tasks can be expanded while the slot holds one note, so the id decides under which
    // of them the editor appears.
    if (state.stuck_note && state.stuck_note->first == item.id) {
        if (stuck_note_editor(ui, state, item, actions)) {
            state.stuck_note.reset();
            ui.ctx().request_repaint();
        }
    }
    comment_list(ui, state, viewer, list, item, actions);
    ui.horizontal([&](Ui& row) { comment_composer(row, state.comment_inputs, item, actions); });
}

}
