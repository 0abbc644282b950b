/*
 * Draws the Tasks section of the open room for one frame. room_tasks takes the panel state out of
 * the App, draws the header, the new-list form or the empty state and then the lists, and collects
 * what the widgets ask for as actions. The lists are flattened by Rows into one run of rows, so
 * that the virtual list can address a header, a task or an add-task row by a single index. row_id
 * gives such a row a key and a revision that tells the virtual list when its height may have
 * changed. After drawing, the state goes back into the App and the actions are applied, in that
 * order.
 */
#include "views/tasks/room_tasks.h"

#include "app/text.h"
#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "views/tasks/list_body.h"
#include "views/tasks/task_action.h"
#include "views/tasks/task_lines.h"
#include "views/tasks/task_widgets.h"

#include <fmt/format.h>

#include <algorithm>

namespace tasks {

using namespace ui;
using icons::Icon;

std::string summary_text(TaskCounts const& counts)
{
    // This test has to come first: with no tasks the sum of open and stuck is zero as well, and
    // the room would be reported as "All done".
    if (counts.total() == 0)
        return "Nothing yet";
    if (counts.open + counts.stuck == 0)
        return "All done";
    if (counts.stuck == 0)
        return fmt::format("{} open", counts.open);
    // Reached with at least one stuck task, so the open count may be zero here: one stuck task and
    // nothing open gives "0 open · 1 stuck".
    return fmt::format("{} open \u00b7 {} stuck", counts.open, counts.stuck);
}

TaskCounts count_room_tasks(std::vector<records::TaskList> const& lists)
{
    TaskCounts all;
    for (auto const& list : lists) {
        auto counts = count_tasks(list.items);
        all.done += counts.done;
        all.stuck += counts.stuck;
        all.open += counts.open;
    }
    return all;
}

namespace {

void section_header(app::App& app, Ui& ui, app::TaskPanelState& state, TaskCounts const& counts)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        row.set_min_width(row.available_width());
        row.vertical([&](Ui& left) {
            left.set_item_spacing_y(1);
            label(left, "Tasks", TextFormat::simple(15.5f, 700, p.text));
            label(left, summary_text(counts), TextFormat::simple(12, 500, counts.stuck > 0 ? p.warning : p.text_muted));
        });
        row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) {
            // The close button appears from a screen width of 600 upwards; on narrower screens
            // this header offers no way to close the section.
            if (right.ctx().screen_rect().width() >= 600) {
                auto close = icons::round_icon_button(right, Icon::X, 28, p.text_muted);
                close.on_hover_text("Close");
                if (close.clicked) {
                    app.account.tasks_open = false;
                    right.ctx().request_repaint();
                }
            }
            // The button is hidden while a form exists, so a click cannot replace a half-typed
            // draft with an empty one.
            if (!state.new_list && kit::primary_button(right, Icon::Plus, "New list", 32, kit::Width::Fitted, 0).clicked) {
                state.new_list = app::NewListForm {};
                // The request waits in the state until new_list_form draws the field with the same
                // target and takes it. The name here and the one in the form must stay equal, or
                // the title field gets no focus.
                state.focus_request = app::FocusTarget { "new-list-title" };
                right.ctx().request_repaint();
            }
        });
    });
}

// True when the form asks to close.
bool new_list_form(Ui& ui, app::TaskPanelState& state, Actions& actions)
{
    auto const& p = theme::active_palette();
    // Needs state.new_list to be set, which the caller checks. The reference points into that
    // optional, so the form reports that it wants to close instead of resetting the optional
    // itself.
    auto& form = *state.new_list;
    ui.set_min_width(ui.available_width());
    ui.set_item_spacing_y(8);
    app::FocusTarget title_field { "new-list-title" };
    auto title = kit::text_field(ui, field_id(title_field), form.title, "List title", { .height = 40, .corner_radius = 12 });
    take_focus_request(ui, state.focus_request, title_field);
    Id items_id = Id::make("new-list-items");
    // Enter in the title moves on to the tasks instead of creating the list. The key is consumed
    // before the multi-line box below is drawn, so the same press does not reach that box as a
    // line break.
    if (submitted_by_enter(ui, title)) {
        ui.ctx().request_focus(items_id);
        ui.input().consume_key(Modifiers {}, Key::Enter);
        ui.ctx().request_repaint();
    }
    text_box_frame().show(ui, [&](Ui& box) {
            TextEdit::multiline(form.items)
                .id(items_id)
                .frame(false)
                .hint_text("Tasks, one per line")
                .hint_color(p.text_muted)
                .format(TextFormat::simple(14, 400, p.text))
                .desired_rows(4)
                .desired_width(box.available_width())
                .show(box)
                .response.test_id("new-list-items");
        });
    bool close = false;
    ui.allocate_ui_with_layout({ ui.available_width(), 34 }, Layout::right_to_left(Align::Center), [&](Ui& row) {
        // The title is trimmed before the test, so one made of spaces keeps the button disabled.
        // The trimmed copy is also what gets sent, since the CreateList handler does not trim
        // again.
        auto trimmed = std::string(app::trim(form.title));
        auto enabled = trimmed.empty() ? kit::Enabled::No : kit::Enabled::Yes;
        if (kit::primary_button(row, kit::no_icon, "Create list", 34, kit::Width::Fitted, 0, enabled).clicked && !trimmed.empty()) {
            // task_lines drops empty lines, so an empty task box creates a list without tasks.
            actions.push_back(action::CreateList { std::move(trimmed), task_lines(form.items) });
            close = true;
        }
        if (kit::secondary_button(row, kit::no_icon, "Cancel", 34, kit::Width::Fitted, 0, p.text).clicked)
            close = true;
    });
    return close;
}

void empty_state(Ui& ui)
{
    auto const& p = theme::active_palette();
    auto [rect, unused] = ui.allocate_exact_size({ 46, 46 }, Sense::hover());
    ui.painter().circle_filled(rect.center(), 23, p.accent_soft);
    icons::paint_icon(ui.painter(), Rect::from_center_size(rect.center(), { 22, 22 }), Icon::Tasks, p.accent_text);
    ui.add_space(8);
    label(ui, "No task lists in this room yet", TextFormat::simple(14.5f, 600, p.text));
    ui.add_space(4);
    // The explanation wraps within the panel, centred like the rest.
    float width = std::clamp(ui.available_width() - 24, 1.0f, 280.0f);
    // The wrap width stays between 1 and 280 whatever the panel measures: 200 available gives 176,
    // while 400 gives 280 rather than 376. The lower bound keeps a very narrow panel from passing
    // a negative width to the layout.
    auto job = LayoutJob::simple("Make one for what needs doing \u2013 anyone here can tick things off.",
        TextFormat::simple(13, 400, p.text_secondary), width);
    job.halign = HAlign::Center;
    galley_label(ui, ui.ctx().layout(job));
}

// Where a row of the flattened lists belongs: each list is its top (header,
// progress, confirmation), its tasks, then its add-task row.
struct RowPlace {
    std::size_t list { 0 };
    // Index into the list's items; none for the top and the bottom row.
    std::optional<std::size_t> item;
    // Never true together with a set item; when neither is set, the row is the list's top.
    bool bottom { false };
};

// Maps row numbers to places by storing the first row of each list. Two lists with 3 and 0 tasks
// give the starts 0, 5 and 7: rows 0 to 4 are the first list's top, three tasks and bottom, rows 5
// and 6 the top and bottom of the empty one. It holds offsets only, so it must be rebuilt when the
// lists change.
class Rows {
public:
    explicit Rows(std::vector<records::TaskList> const& lists)
    {
        m_starts.reserve(lists.size() + 1);
        std::size_t at = 0;
        for (auto const& list : lists) {
            m_starts.push_back(at);
            at += list.items.size() + 2;
        }
        // The closing entry is the total number of rows. place reads it as the end of the last
        // list, and with no lists it is the single 0 that makes count() zero.
        m_starts.push_back(at);
    }
    std::size_t count() const { return m_starts.back(); }
    // The row must be below count(); a larger one would read past the end of m_starts.
    RowPlace place(std::size_t row) const
    {
        // Finds the first start beyond the row; the list is the one before it. With the starts 0,
        // 5 and 7, row 4 finds the 5 and so belongs to list 0 at offset 4, which is its last row,
        // the bottom. Row 2 has offset 2 and is task 1, because the top takes offset 0.
        auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row);
        std::size_t list = static_cast<std::size_t>(it - m_starts.begin()) - 1;
        std::size_t offset = row - m_starts[list];
        std::size_t last = m_starts[list + 1] - m_starts[list] - 1;
        if (offset == 0)
            return { list, std::nullopt, false };
        if (offset == last)
            return { list, std::nullopt, true };
        return { list, offset - 1, false };
    }

private:
    std::vector<std::size_t> m_starts;
};

// Folds one more value into a running hash, where the order of the values matters. The results
// serve to compare revisions within one run; std::hash may give other values in the next.
uint64_t mix(uint64_t h, std::string_view text) { return h * 1099511628211ull ^ std::hash<std::string_view> {}(text); }
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

// The counts over every task of the room, kept until the lists change.
TaskCounts room_counts(Context& ctx, app::TaskPanelState const& state)
{
    struct Memo {
        std::uint64_t revision { 0 };
        // Keeps a fresh memo, whose revision is 0, from passing as current when the lists'
        // revision is 0 too.
        bool valid { false };
        TaskCounts counts;
    };
    // The memo is not kept per room, so it relies on lists_revision changing whenever state.lists
    // does, including when another room's lists replace them.
    auto& memo = ctx.memory().get_or_insert<Memo>(Id::make("tasks-counts"));
    if (!memo.valid || memo.revision != state.lists_revision)
        memo = { state.lists_revision, true, count_room_tasks(state.lists) };
    return memo.counts;
}

// Shared by row_id and the scroll request in room_tasks: scrolling to a list finds its top row
// only while both build the key the same way.
Id top_key(std::int32_t list_id) { return Id::make("task-list", list_id); }

// A row is measured again whenever what it shows changes; rows with an
// open editor, confirmation or detail change as the user types, so they
// are measured every frame (there are only a few of them).
RowId row_id(app::TaskPanelState const& state, TaskViewer const& viewer, records::TaskList const& list,
    RowPlace const& place, uint64_t frame)
{
    // The fixed revision means that no change of the list's contents causes this row to be
    // measured again.
    if (place.bottom)
        return { Id::make("add-row", list.id), 1 };
    if (!place.item) {
        bool live = (state.renaming && state.renaming->first == list.id) || state.confirm_delete_list == list.id;
        // The right to manage the list is part of the hash because the header offers Rename and
        // Delete only to those who have it. Anything new that can change the height of the top row
        // has to be mixed in here.
        uint64_t h = mix(mix(mix(0, list.title), list.items.size()), may_manage_list(viewer, list) ? 1 : 2);
        return { top_key(list.id), live ? frame : h };
    }
    auto const& item = list.items[*place.item];
    // An expanded task, one being deleted and one being edited use the frame number as revision,
    // which differs from frame to frame and so forces the measuring.
    bool live = state.expanded.contains(item.id) || state.confirm_delete_item == item.id
        || (state.editing && state.editing->first == item.id);
    // A missing note or assignee hashes like an empty one.
    uint64_t h = mix(mix(mix(mix(0, item.text), item.status), item.note.value_or("")), item.assignee_id.value_or(""));
    h = mix(mix(h, item.assignee_name.value_or("")), static_cast<uint64_t>(item.comment_count));
    return { Id::make("task-row", item.id), live ? frame : h };
}

}

void room_tasks(app::App& app, Ui& ui, OnlySection only)
{
    auto room_id = app.conversation.open_chat.room_id();
    if (!room_id)
        return;
    auto viewer = make_viewer(app, *room_id);
    with_photos(app, viewer);

    // The widgets work on the state taken out of the App for the frame; it
    // goes back before their actions are applied.
    app::TaskPanelState state = std::move(app.account.tasks);
    // A moved-from state has unspecified contents, so the App gets a fresh one for the time of
    // drawing. Code called from here on must use the local state; the App's copy is empty until
    // the end.
    app.account.tasks = app::TaskPanelState {};
    Actions actions;

    ui.vertical([&](Ui& section) {
        section.set_min_width(section.available_width());
        section.set_item_spacing_y(0);
        // Drawn before the form is tested for, so a click on "New list" shows the form in the same
        // frame.
        section_header(app, section, state, room_counts(section.ctx(), state));
        section.add_space(10);
        kit::divider(section);
        if (state.new_list) {
            auto const& p = theme::active_palette();
            bool close = false;
            Frame::none()
                .with_fill(p.accent_faint)
                .with_rounding(CornerRadii::same(12))
                .with_inner_margin(Margin::same(12))
                .show(section, [&](Ui& box) { close = new_list_form(box, state, actions); });
            section.add_space(8);
            if (close) {
                // Done only after new_list_form has returned, because the form works on a
                // reference into this optional.
                state.new_list.reset();
                section.ctx().request_repaint();
            }
        }
        if (state.lists.empty() && !state.new_list) {
            section.add_space(18);
            section.vertical_centered([&](Ui& c) { empty_state(c); });
            section.add_space(18);
        }
        // The request, set by the OpenList action, is taken out so that it scrolls once. Left in
        // place, it would pull the list back into view every frame and undo the user's own
        // scrolling.
        auto open_list = std::exchange(state.open_list, std::nullopt);

        Rows rows(state.lists);
        auto& ctx = section.ctx();
        Id list_id = Id::make("tasks");
        // The content height measured in an earlier frame, 0 the first time. Unless Tasks is the
        // only open section it limits the height of the list: 150 gives 150, 900 gives 420, and
        // the initial 0 gives 1 until the real height is known.
        float last_height = ctx.memory().get_or_insert<float>(list_id.with("content-height"), 0.0f);
        VirtualList list(list_id);
        list.estimated_row_height(36).revision(state.lists_revision);
        if (only == OnlySection::No)
            list.max_height(std::min(420.0f, std::max(last_height, 1.0f)));
        if (open_list && state.find_list(*open_list))
            list.scroll_to(top_key(*open_list), Align::Min);
        uint64_t frame = ctx.frame_number();
        // Both callbacks resolve the index through the same Rows, so the key and the drawn content
        // belong together. The lists must not change while this runs; the widgets push actions
        // instead.
        auto out = list.show(
            section, rows.count(),
            [&](std::size_t i) {
                auto place = rows.place(i);
                return row_id(state, viewer, state.lists[place.list], place, frame);
            },
            [&](Ui& row, std::size_t i) {
                auto place = rows.place(i);
                auto const& task_list = state.lists[place.list];
                row.set_item_spacing_y(0);
                if (place.bottom) {
                    list_bottom(row, task_list, state, actions);
                    row.add_space(10);
                } else if (place.item) {
                    item_in_frame(row, task_list.items[*place.item], task_list, state, actions, viewer);
                } else {
                    // The section's header already ends with a divider, so the first list gets
                    // none of its own.
                    if (place.list > 0)
                        kit::divider(row);
                    row.add_space(12);
                    list_top(row, task_list, state, actions, viewer);
                }
            });
        // The height is known only after the rows were shown, so a change is stored and another
        // frame requested to apply it. Once the height stays the same, no further repaint is asked
        // for.
        if (out.scroll.content_height != last_height) {
            ctx.memory().get_or_insert<float>(list_id.with("content-height"), 0.0f) = out.scroll.content_height;
            ctx.request_repaint();
        }
    });

    // The state must be back before the actions run: their handlers look up tasks and change
    // fields such as open_list in the App's copy, and moving the state in afterwards would
    // overwrite those changes.
    app.account.tasks = std::move(state);
    apply_actions(app, *room_id, std::move(actions));
}

}
