/*
 * Draws a task list as a card in the timeline and lets its tasks be ticked off there.
 * task_list_card first asks card_state what is known about the list, and asks the service for the
 * room's lists if they have yet to arrive. Without a list it draws just a title and perhaps a
 * short notice; otherwise it draws the progress, the first tasks and a footer. Clicks are
 * collected as actions and applied at the end. Measuring passes run the same drawing code, so
 * requests and actions are held back during them.
 */
#include "views/tasks/task_card.h"

#include "app/people_rows.h"
#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/wordmark.h"
#include "views/tasks/task_action.h"
#include "views/tasks/task_viewer.h"
#include "views/tasks/task_widgets.h"

#include <fmt/format.h>

#include <algorithm>

namespace tasks {

using namespace ui;
using icons::Icon;

CardState card_state(app::TaskPanelState const& state, std::int32_t room_id, std::int32_t list_id)
{
    // A list that is held wins over everything else. The other answers count only if the panel's
    // state belongs to this room: while it still holds another room's lists, the card is loading
    // rather than deleted or unavailable.
    if (state.find_list(list_id))
        return CardState::Shown;
    if (state.room == room_id && state.gone_lists.contains(list_id))
        return CardState::Deleted;
    if (state.room == room_id && state.failed_room == room_id)
        return CardState::Unavailable;
    return CardState::Loading;
}

// Looks for a nickname only when the assignee's key parses as an account id; a contact who is not
// accepted or has no nickname is passed over, and the stored name is used.
std::string card_assignee_name(app::App const& app, records::TaskItem const& item)
{
    if (item.assignee_id) {
        if (auto id = app::parse_db_id(*item.assignee_id)) {
            for (auto const& contact : app.account.contacts) {
                if (contact.status == "accepted" && contact.user_id == *id && contact.nickname)
                    return *contact.nickname;
            }
        }
    }
    return item.assignee_name.value_or("");
}

namespace {

// A null list means that there is nothing to count: the fallback title is drawn and no done count.
void title_row(Ui& ui, records::TaskList const* list, std::string_view fallback, bool deleted)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        row.set_min_width(row.available_width());
        row.set_item_spacing_x(8);
        auto [icon, unused] = row.allocate_exact_size({ 17, 17 }, Sense::hover());
        icons::paint_icon(row.painter(), icon, Icon::Tasks, deleted ? p.text_muted : p.accent_text);
        std::string count;
        float reserve = 0;
        auto count_format = TextFormat::simple(12, 700, p.text_muted);
        if (list) {
            count = done_count_text(list->items);
            // The count is measured before the title is laid out, so that the title cannot take
            // its room. With 300 available and a count 30 wide, the title gets 260.
            reserve = row.ctx().text_width(count, count_format) + 10;
        }
        row.allocate_ui_with_layout({ std::max(row.available_width() - reserve, 0.0f), 20 }, Layout::left_to_right(Align::Center), [&](Ui& title) {
            label(title, list ? std::string_view(list->title) : fallback,
                TextFormat::simple(14.5f, 700, deleted ? p.text_secondary : p.text));
        });
        if (list)
            row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) { label(right, count, count_format); });
    });
}

void card_task_row(app::App const& app, Ui& ui, records::TaskItem const& item, Actions& actions)
{
    auto const& p = theme::active_palette();
    ui.set_item_spacing_x(9);
    auto circle = status_icon(ui, item.status, 18);
    circle.test_id(fmt::format("card-task-status-{}", item.id));
    // Pushed rather than applied, so the list does not change while its rows are being drawn.
    if (circle.clicked)
        actions.push_back(action::ToggleDone { item.id });
    bool done = is_done(item.status);
    std::string assignee = item.assignee_id ? fmt::format("@{}", card_assignee_name(app, item)) : std::string();
    // The assignee keeps one line: it takes up to two fifths of the row
    // (never less than 80) and is cut with "…" beyond that.
    float reserved = 0;
    if (item.assignee_id) {
        float wanted = ui.ctx().layout_simple(assignee, TextFormat::simple(12, 600, p.accent_text))->size().x;
        // With 300 available and a name 150 wide, the limit is 120, plus the spacing of 9. With
        // 150 available, two fifths would be 60, so the minimum of 80 applies; a name 50 wide
        // takes just its 50.
        reserved = std::min(wanted, std::max(80.0f, 0.4f * ui.available_width())) + ui.item_spacing().x;
    }
    ui.vertical([&](Ui& text) {
        // The task text keeps at least 60, even when the assignee's share leaves less.
        text.set_max_width(std::max(text.available_width() - reserved, 60.0f));
        wrapped_text(text, item.text, TextFormat::simple(14, 400, done ? p.text_muted : p.text), done ? Struck::Yes : Struck::No);
    });
    if (item.assignee_id) {
        // Cut to what is really left after the text.
        auto shown = kit::elide(ui.ctx(), assignee, 12, 600, std::max(ui.available_width(), 0.0f));
        label(ui, shown, TextFormat::simple(12, 600, p.accent_text));
    }
}

}

void task_list_card(app::App& app, Ui& ui, std::int32_t list_id, std::string_view fallback_title)
{
    auto room_id = app.conversation.open_chat.room_id();
    if (!room_id)
        return;
    auto& state = app.account.tasks;
    auto shown = card_state(state, *room_id, list_id);
    // The insert stands last on purpose: it marks the list as asked for, which must not happen in
    // a measuring pass or while the state belongs to another room, as no request would follow.
    // Later frames find the id in the set and send nothing.
    if (shown == CardState::Loading && state.room == room_id && !ui.ctx().is_measuring()
        && state.lists_asked.insert(list_id).second)
        app.send_rest(net::rest::LoadTaskLists { *room_id });

    auto const& p = theme::active_palette();
    ui.set_item_spacing_y(0);
    if (shown == CardState::Unavailable) {
        title_row(ui, nullptr, fallback_title, false);
        return;
    }
    if (shown != CardState::Shown) {
        title_row(ui, nullptr, fallback_title, shown == CardState::Deleted);
        ui.add_space(6);
        label(ui, shown == CardState::Deleted ? "This task list was deleted." : "Loading\u2026",
            TextFormat::simple(13, 400, p.text_muted));
        return;
    }

    // A copy: the actions below are applied after drawing.
    records::TaskList list = *state.find_list(list_id);
    Actions actions;
    title_row(ui, &list, fallback_title, false);
    ui.add_space(9);
    progress_bar(ui, list.items);
    ui.add_space(6);
    for (std::size_t i = 0; i < std::min(list.items.size(), card_rows); ++i) {
        ui.add_space(4);
        ui.horizontal_top([&](Ui& row) { card_task_row(app, row, list.items[i], actions); });
        ui.add_space(4);
    }
    ui.add_space(6);
    ui.horizontal([&](Ui& footer) {
        footer.set_min_width(footer.available_width());
        // Eight tasks give five rows and "+3 more"; exactly five give no such text.
        if (list.items.size() > card_rows)
            label(footer, fmt::format("+{} more", list.items.size() - card_rows), TextFormat::simple(12, 400, p.text_muted));
        footer.with_layout(Layout::right_to_left(Align::Center), [&](Ui& right) {
            auto open = kit::primary_button(right, kit::no_icon, "Open", 28, kit::Width::Fitted, 0);
            open.test_id(fmt::format("task-card-open-{}", list.id));
            if (open.clicked) {
                actions.push_back(action::OpenList { list.id });
                right.ctx().request_repaint();
            }
        });
    });
    // In a measuring pass the actions are dropped, so that one click cannot be applied twice.
    if (!ui.ctx().is_measuring())
        apply_actions(app, *room_id, std::move(actions));
}

}
