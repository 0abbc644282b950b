/*
 * Draws one task list from top to bottom: the title row or its rename field, the progress bar, the
 * tasks and the field for a new one. list_body runs list_top, item_in_frame for each task and
 * list_bottom in one column; these three set their own vertical spacing and don't rely on
 * list_body for it. The list is only read: renames, deletions and additions are pushed as actions.
 * Drafts, the pending question and the set of expanded tasks live in TaskPanelState, keyed by list
 * or task id.
 */
#include "views/tasks/list_body.h"

#include "app/text.h"
#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/text_field.h"
#include "views/tasks/item_row.h"
#include "views/tasks/task_widgets.h"

#include <fmt/format.h>

namespace tasks {

using namespace ui;
using icons::Icon;

namespace {

// Tells list_top that renaming has ended, so that the string rename_row types into is dropped
// after it returns.
enum class RowClose : uint8_t {
    No,
    Yes,
};

void list_header(Ui& ui, records::TaskList const& list, app::TaskPanelState& state, TaskViewer const& viewer)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_x(8);
    bool manages = may_manage_list(viewer, list);
    auto count = done_count_text(list.items);
    auto count_format = TextFormat::simple(12, 700, p.text_muted);
    float count_width = ui.ctx().text_width(count, count_format);
    // The title is laid out first and wraps at this width, so the room for the count and the
    // buttons has to be worked out beforehand.
    float width = title_area_width(ui.available_width(), count_width, manages);
    ui.allocate_ui_with_layout({ width, 20 }, Layout::left_to_right(Align::Center), [&](Ui& title) {
        title.set_width(width);
        wrapped_text(title, list.title, TextFormat::simple(14.5f, 700, p.text), Struck::No);
    });
    // Filled from the right edge inwards, so the screen shows the reverse of the code: the count,
    // then Rename, then Delete at the edge.
    ui.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) {
        right.set_item_spacing_x(2);
        if (manages) {
            if (icons::icon_button(right, Icon::Trash, icons::Tone::Danger, "Delete list").clicked)
                state.confirm_delete_list = list.id;
            if (icons::icon_button(right, Icon::Edit, icons::Tone::Normal, "Rename").clicked) {
                // The title row is already being drawn, so the rename field has to wait for the
                // repaint. The delete question above asks for none, because list_top tests for it
                // after this row.
                state.renaming = std::pair { list.id, list.title };
                state.focus_request = app::FocusTarget { "rename-list", list.id };
                right.ctx().request_repaint();
            }
        }
        right.add_space(4);
        label(right, count, count_format);
    });
}

RowClose rename_row(Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions)
{
    auto const& p = theme::active_palette();
    // Requires an open renaming slot, which list_top checks before the call.
    auto& text = state.renaming->second;
    app::FocusTarget me { "rename-list", list.id };
    Id id = field_id(me);
    Response field;
    ui.allocate_ui_with_layout({ std::max(ui.available_width() - 150, 0.0f), 34 }, Layout::top_down(Align::Min), [&](Ui& area) {
        field = kit::text_field(area, id, text, "List title", { .height = 34, .corner_radius = 8 });
        field.test_id(fmt::format("rename-list-{}", list.id));
    });
    take_focus_request(ui, state.focus_request, me);
    bool save = kit::primary_button(ui, kit::no_icon, "Save", 32, kit::Width::Fitted, 0).clicked;
    bool cancel = kit::secondary_button(ui, kit::no_icon, "Cancel", 32, kit::Width::Fitted, 0, p.text).clicked;
    // A blank title is not sent: Save then does nothing and the row stays open until the text is
    // filled in or Cancel is clicked.
    if ((save || submitted_by_enter(ui, field)) && !app::is_blank(text)) {
        actions.push_back(action::RenameList { text, list.id });
        return RowClose::Yes;
    }
    return cancel ? RowClose::Yes : RowClose::No;
}

void confirm_delete_list(Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions)
{
    auto choice = confirm_box(ui, "Delete this list and all its tasks?");
    if (choice == Choice::Delete)
        actions.push_back(action::DeleteList { list.id });
    // Either answer closes the question; None means it is still waiting for one.
    if (choice != Choice::None)
        state.confirm_delete_list.reset();
}

}

float title_area_width(float available, float count_width, bool manages)
{
    float reserved = manages ? 60.0f : 0.0f;
    // With 300 available and a count 30 wide, a viewer who manages the list gets a title of 300 -
    // 60 - 38 - 8 = 194, another viewer 254. The floor of 60 keeps some title in a narrow panel,
    // even if the row then needs more than it has.
    return std::max(available - reserved - (count_width + 8) - 8, 60.0f);
}

void list_top(Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions,
    TaskViewer const& viewer)
{
    ui.set_min_width(ui.available_width());
    ui.set_item_spacing_y(0);
    if (state.renaming && state.renaming->first == list.id) {
        RowClose close = ui.horizontal([&](Ui& row) { return rename_row(row, list, state, actions); });
        if (close == RowClose::Yes) {
            state.renaming.reset();
            ui.ctx().request_repaint();
        }
    } else {
        ui.horizontal([&](Ui& row) { list_header(row, list, state, viewer); });
    }
    ui.add_space(8);
    progress_bar(ui, list.items);
    ui.add_space(6);
    if (state.confirm_delete_list == list.id) {
        confirm_delete_list(ui, list, state, actions);
        ui.add_space(6);
    }
}

void item_in_frame(Ui& ui, records::TaskItem const& item, records::TaskList const& list, app::TaskPanelState& state,
    Actions& actions, TaskViewer const& viewer)
{
    ui.set_item_spacing_y(0);
    // Read once before drawing, so the frame and item_block agree even if a click inside changes
    // the set.
    bool expanded = state.expanded.contains(item.id);
    Frame frame = Frame::none();
    if (expanded) {
        frame = Frame::none()
                    .with_fill(theme::active_palette().control)
                    .with_rounding(CornerRadii::same(12))
                    .with_inner_margin(Margin { 6, 6, 0, 0 });
    }
    frame.show(ui, [&](Ui& inner) { item_block(inner, item, list, state, actions, viewer, expanded); });
}

void list_bottom(Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions)
{
    ui.set_item_spacing_y(0);
    ui.add_space(2);
    add_task_field(ui, state.add_texts, list, actions);
}

void list_body(Ui& ui, records::TaskList const& list, app::TaskPanelState& state, Actions& actions,
    TaskViewer const& viewer)
{
    ui.vertical([&](Ui& body) {
        list_top(body, list, state, actions, viewer);
        for (auto const& item : list.items)
            item_in_frame(body, item, list, state, actions, viewer);
        list_bottom(body, list, state, actions);
    });
}

void add_task_field(Ui& ui, std::map<std::int32_t, std::string>& add_texts, records::TaskList const& list,
    Actions& actions)
{
    auto const& p = theme::active_palette();
    // Creates an empty draft the first time a list is drawn; keyed by list id, the drafts of
    // several lists don't mix.
    auto& text = add_texts[list.id];
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(10);
        auto [plus, unused] = row.allocate_exact_size({ 20, 20 }, Sense::hover());
        icons::paint_icon(row.painter(), Rect::from_center_size(plus.center(), { 16, 16 }), Icon::Plus, p.text_muted);
        // Taken before the field runs, because its width must be decided first. Typing the first
        // letter leaves this true while the text is no longer blank; the comparison below notices
        // and asks for a frame in which 30 is set aside for the button.
        bool blank = app::is_blank(text);
        Id id = Id::make("add-task", list.id);
        auto output = TextEdit::singleline(text)
                          .id(id)
                          .frame(false)
                          .format(TextFormat::simple(14, 400, p.text))
                          .hint_text("Add a task\u2026")
                          .hint_color(p.text_muted)
                          .keep_focus_on_enter(true)
                          .desired_width(std::max(row.available_width() - (blank ? 0.0f : 30.0f), 0.0f))
                          .show(row);
        auto field = output.response;
        field.test_id(fmt::format("add-task-{}", list.id));
        if (field.has_focus) {
            Rect r = field.rect;
            row.painter().hline(r.min.x, r.max.x, r.max.y + 2, Stroke { 1, p.border_strong });
        }
        // Works together with keep_focus_on_enter, since a field that gave up focus on Enter would
        // fail this test. Enter pressed while another field has focus adds nothing here.
        bool submit = field.has_focus && row.input().key_pressed(Key::Enter);
        bool clicked = false;
        // The field's width follows the text: show the change at once.
        if (app::is_blank(text) != blank)
            row.ctx().request_repaint();
        if (!app::is_blank(text)) {
            auto [rect, add] = row.allocate_exact_size({ 28, 28 }, Sense::click_only());
            if (row.is_rect_visible(rect)) {
                row.painter().circle_filled(rect.center(), 14, add.hovered ? p.accent_text : p.border_focus);
                icons::paint_icon(row.painter(), Rect::from_center_size(rect.center(), { 15, 15 }), Icon::Check, Color::white());
            }
            add.on_hover_text("Add");
            if (add.hovered)
                add.on_hover_cursor(Cursor::PointingHand);
            clicked = add.clicked;
        }
        if ((submit || clicked) && !app::is_blank(text)) {
            actions.push_back(action::AddItem { std::move(text), list.id });
            // A moved-from string has an unspecified value; clearing it makes the draft empty for
            // certain.
            text.clear();
            row.ctx().request_repaint();
            // A click on the button can take focus from the field; handing it back lets the next
            // task be typed at once. After Enter the field still has it.
            if (clicked)
                row.ctx().request_focus(id);
        }
    });
}

}
