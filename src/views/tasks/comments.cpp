/*
 * Shows a task's comments and the field for writing a new one. Comments and activity entries share
 * one record type, and `kind` decides the wording and the icon. Neither the list nor the composer
 * changes the stored comments: they queue actions for the caller, while the open confirmation and
 * the drafts live in state passed in by reference. Each frame redraws from that state, so a change
 * made here is followed by a repaint request where it must show.
 */
#include "views/tasks/comments.h"

#include "app/text.h"
#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/text/layout_job.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/initials.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_field.h"
#include "ui/kit/time_label.h"
#include "views/tasks/task_widgets.h"

#include <ctime>
#include <fmt/format.h>

namespace tasks {

using namespace ui;
using icons::Icon;

// With a user id, person_name settles the name and gets the one stored in the comment as well.
// Without an id the stored name is used, and "Someone" if that is missing too.
std::string comment_author(TaskViewer const& viewer, records::TaskComment const& comment)
{
    if (comment.user_id)
        return person_name(viewer, *comment.user_id, comment.user_name);
    return comment.user_name ? *comment.user_name : std::string("Someone");
}

// Gives the time for a comment from today and the day for an older one, both in local time:
// "09:05" or "4 Mar". A timestamp that can't be parsed gives an empty label.
std::string comment_time_label(std::string_view created_at, std::chrono::system_clock::time_point now)
{
    auto when = kit::parse_timestamp(created_at);
    if (!when)
        return {};
    auto local = [](std::chrono::system_clock::time_point t) {
        std::time_t seconds = std::chrono::system_clock::to_time_t(t);
        std::tm out {};
        localtime_r(&seconds, &out);
        return out;
    };
    std::tm at = local(*when);
    std::tm today = local(now);
    char buffer[32];
    static char const* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // The day of the year repeats every year, so the year has to match too. Today means the
    // calendar day: at 00:10, a comment from 23:50 shows its date although it is 20 minutes old.
    if (at.tm_year == today.tm_year && at.tm_yday == today.tm_yday) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", at.tm_hour, at.tm_min);
        return buffer;
    }
    // tm_mon counts from 0, so it indexes the table directly. The remainder keeps the index inside
    // the twelve names.
    return fmt::format("{} {}", at.tm_mday, months[at.tm_mon % 12]);
}

// The text starts with a space because it is joined straight onto the author's name. An ordinary
// comment has no verb and gets an empty view.
std::string_view activity_verb(std::string_view kind)
{
    if (kind == "blocked")
        return " marked it stuck";
    if (kind == "done")
        return " marked it done";
    if (kind == "open")
        return " reopened it";
    return {};
}

namespace {

// Tests the same kinds as activity_verb, so a new kind needs a branch in both. Any other kind is
// drawn as a person's initials.
void comment_avatar(Painter& painter, Rect rect, records::TaskComment const& comment, std::string_view author)
{
    auto const& p = theme::active_palette();
    Vec2 c = rect.center();
    Rect icon = Rect::from_center_size(c, { 12, 12 });
    if (comment.kind == "blocked") {
        painter.circle_filled(c, 11, p.warning_soft);
        icons::paint_icon(painter, icon, Icon::Alert, p.warning);
    } else if (comment.kind == "done") {
        painter.circle_filled(c, 11, p.accent_soft);
        icons::paint_icon(painter, icon, Icon::Check, p.accent_text);
    } else if (comment.kind == "open") {
        painter.circle_filled(c, 11, p.control_hover);
        icons::paint_icon(painter, icon, Icon::Reply, p.text_muted);
    } else {
        // Without a user id the author's name serves as the key, so the same name keeps the same
        // colour from row to row.
        std::string_view key = comment.user_id ? std::string_view(*comment.user_id) : author;
        Color fill = theme::AVATAR_COLOURS[kit::avatar_colour_index(key, author) % 10];
        painter.circle_filled(c, 11, fill);
        // Picks ink that stands out from the fill: dark on a luminance above 0.2, white on 0.2 or
        // below.
        Color ink = kit::relative_luminance(fill) > 0.2f ? Color::rgb(21, 19, 46) : Color::white();
        painter.text(c, Align2::CenterCenter, initials(author), TextFormat::simple(9, 700, ink));
    }
}

void comment_text(Ui& ui, float width, records::TaskComment const& comment, std::string_view author,
    std::string_view time)
{
    auto const& p = theme::active_palette();
    ui.set_width(width);
    ui.set_item_spacing_y(2);
    LayoutJob job;
    job.append(author, 0, TextFormat::simple(12, 600, p.text));
    // Reads as "Anna marked it done · 14:05" for an activity and "Anna · 14:05" for a comment.
    job.append(fmt::format("{} \u00b7 {}", activity_verb(comment.kind), time), 0, TextFormat::simple(12, 400, p.text_muted));
    job.wrap_width = width;
    galley_label(ui, ui.ctx().layout(job));
    if (!comment.body.empty())
        wrapped_text(ui, comment.body, TextFormat::simple(13, 400, p.text), Struck::No);
}

// True when the row's delete button was clicked.
bool comment_row(Ui& ui, records::TaskComment const& comment, std::string_view author, bool may_delete,
    std::string_view time)
{
    ui.set_item_spacing_x(8);
    auto [square, unused] = ui.allocate_exact_size({ 22, 22 }, Sense::hover());
    if (ui.is_rect_visible(square))
        comment_avatar(ui.painter(), square, comment, author);
    float width = ui.available_width();
    // Leaves room for the delete button, 28 wide, and the gap of 8 before it: 300 becomes 264. The
    // floor of 60 keeps the text from being squeezed to nothing in a very narrow panel.
    if (may_delete)
        width = std::max(width - 36, 60.0f);
    ui.vertical([&](Ui& column) { comment_text(column, width, comment, author, time); });
    if (!may_delete)
        return false;
    auto trash = delete_button(ui, 28);
    trash.test_id(fmt::format("comment-delete-{}", comment.id));
    return trash.clicked;
}

}

void comment_list(Ui& ui, app::TaskPanelState& state, TaskViewer const& viewer, records::TaskList const& list,
    records::TaskItem const& item, Actions& actions)
{
    auto const& p = theme::active_palette();
    // A missing entry means the comments are still to arrive, while an empty one means there are
    // none. Storing an empty list too early would show the wrong text.
    auto found = state.comments.find(item.id);
    if (found == state.comments.end()) {
        label(ui, "Loading\u2026", TextFormat::simple(12.5f, 400, p.text_muted));
        return;
    }
    if (found->second.empty()) {
        label(ui, "No comments yet.", TextFormat::simple(12.5f, 400, p.text_muted));
        return;
    }
    // Read once, so every row is compared with the same day even when midnight passes during the
    // loop.
    auto now = std::chrono::system_clock::now();
    for (auto const& comment : found->second) {
        auto author = comment_author(viewer, comment);
        auto time = comment_time_label(comment.created_at, now);
        bool may_delete = may_delete_comment(viewer, list, comment);
        bool clicked = ui.horizontal_top([&](Ui& row) { return comment_row(row, comment, author, may_delete, time); });
        if (clicked) {
            // Only one id is held, so asking about another comment closes the earlier question.
            // The test below sees it at once and draws the box in this same frame.
            state.confirm_delete_comment = comment.id;
            ui.ctx().request_repaint();
        }
        if (state.confirm_delete_comment == comment.id) {
            auto choice = confirm_box(ui, "Delete this comment?");
            // The deletion is only queued, which leaves the list being looped over untouched.
            if (choice == Choice::Delete)
                actions.push_back(action::DeleteComment { item.id, comment.id });
            // Either answer closes the box; None means no answer yet and keeps it open.
            if (choice != Choice::None)
                state.confirm_delete_comment.reset();
        }
    }
}

void comment_composer(Ui& ui, std::map<std::int32_t, std::string>& inputs, records::TaskItem const& item,
    Actions& actions)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_x(6);
    // Creates an empty draft on first use. Each task has its own, so text typed under one does not
    // turn up under another.
    auto& input = inputs[item.id];
    Id id = Id::make("task-comment", item.id);
    Response field;
    // 34 is the send button's 28 plus the item spacing of 6, so a row of 320 gives the field 286.
    ui.allocate_ui_with_layout({ std::max(ui.available_width() - 34, 0.0f), 34 }, Layout::top_down(Align::Min), [&](Ui& area) {
        field = kit::text_field(area, id, input, "Write a comment\u2026",
            { .height = 34, .corner_radius = 255, .keep_focus_on_enter = true });
        field.test_id(fmt::format("task-comment-{}", item.id));
    });
    // The field keeps its focus on Enter, so the test is for having focus, not for losing it as in
    // the profile form.
    bool enter = field.has_focus && ui.input().key_pressed(Key::Enter);
    auto [rect, send] = ui.allocate_exact_size({ 28, 28 }, Sense::click_only());
    if (ui.is_rect_visible(rect)) {
        if (send.hovered)
            ui.painter().rect_filled(rect, 8, p.control_hover);
        icons::paint_icon(ui.painter(), Rect::from_center_size(rect.center(), { 15, 15 }), Icon::Send, p.accent_text);
    }
    send.on_hover_text("Send");
    send.test_id(fmt::format("task-comment-send-{}", item.id));
    if (send.hovered)
        send.on_hover_cursor(Cursor::PointingHand);
    if ((enter || send.clicked) && !app::is_blank(input)) {
        actions.push_back(action::AddComment { std::move(input), item.id });
        // A moved-from string may still hold something, so it is cleared to be sure that the field
        // is empty.
        input.clear();
        ui.ctx().request_repaint();
        // A click on Send can take the focus away from the field, so it is given back for the next
        // comment. After Enter the field still has it.
        if (send.clicked)
            ui.ctx().request_focus(id);
    }
}

}
