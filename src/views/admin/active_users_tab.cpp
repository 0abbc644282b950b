/*
 * Presents the grouped sessions of the admin model as one flat run of items that can be counted,
 * keyed and drawn one at a time. active_item turns an item's index into a group and a part of that
 * group; row_id and draw both rely on it, so an item's key and its picture belong to the same
 * thing. With no groups the tab is a single item, the empty line. A click on a row's button sends
 * nothing here and only leaves the action in chosen.
 */
#include "views/admin/active_users_tab.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/kit/push_buttons.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui::admin {

std::optional<app::PendingAdminAction> kick_action(ActiveRow const& row, std::int64_t group_room)
{
    if (!row.db_id)
        return std::nullopt;
    auto user = action_id(*row.db_id);
    auto room = action_id(group_room);
    if (!user || !room)
        return std::nullopt;
    return app::admin_action::Kick { *room, *user, std::string(row.name) };
}

void room_group_header(Ui& ui, std::string_view label_text, std::size_t count)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(8);
        auto [icon, unused] = row.allocate_exact_size({ 16, 16 }, Sense::hover());
        icons::paint_icon(row.painter(), icon, icons::Icon::Home, p.accent_text);
        label(row, label_text, TextFormat::simple(15, theme::weight::semibold, p.text));
        kit::count_pill(row, count, p.control_hover, p.text_secondary);
    });
}

// Needs at least one group and an item below starts.back(). Groups of 2 and 1 rows have starts {0,
// 5, 9}: item 3 is row 1 of group 0, item 4 is that group's gap, and item 6 is the header band of
// group 1. The search leaves out the last entry, which is the total and not a group.
ActiveItem active_item(std::vector<std::size_t> const& starts, std::size_t item)
{
    // The last group whose first item is at or before this one.
    auto after = std::upper_bound(starts.begin(), starts.end() - 1, item);
    std::size_t group = static_cast<std::size_t>(after - starts.begin()) - 1;
    std::size_t offset = item - starts[group];
    // The 3 stands for the heading, the header band and the gap, and must match what group_starts
    // adds per group.
    std::size_t rows = starts[group + 1] - starts[group] - 3;
    if (offset == 0)
        return { ActiveItem::Kind::Heading, group, 0 };
    if (offset == 1)
        return { ActiveItem::Kind::Header, group, 0 };
    if (offset - 2 < rows)
        return { ActiveItem::Kind::Row, group, offset - 2 };
    return { ActiveItem::Kind::Gap, group, 0 };
}

void ActiveUsersItems::title(Ui& ui) { section_title(ui, "Active Users", std::nullopt); }

std::size_t ActiveUsersItems::count() const
{
    // The one item is the empty line; row_id, min_width and draw test for the same case before
    // they touch group_starts.
    if (m_context.model.groups.empty())
        return 1;
    return m_context.model.group_starts.back();
}

std::span<Column const> ActiveUsersItems::columns() const
{
    if (m_context.narrow == Narrow::Yes)
        return active_narrow_columns;
    return active_wide_columns;
}

RowId ActiveUsersItems::row_id(std::size_t item) const
{
    auto const& model = m_context.model;
    if (model.groups.empty())
        return { Id::make("active-empty"), 0 };
    auto where = active_item(model.group_starts, item);
    auto const& group = model.groups[where.group];
    switch (where.kind) {
    case ActiveItem::Kind::Heading:
        // Headings and rows show text taken from the lists, so they carry the generation, which
        // rises with each rebuild; the other items show none and pass 0.
        return { Id::make("group-heading", group.room_id), model.generation };
    case ActiveItem::Kind::Header:
        return { Id::make("group-header", group.room_id), 0 };
    case ActiveItem::Kind::Row:
        // group.rows holds indices into the active user list, and active_keys runs parallel to
        // that list.
        return { model.active_keys[group.rows[where.row]], model.generation };
    case ActiveItem::Kind::Gap:
        break;
    }
    return { Id::make("group-gap", group.room_id), 0 };
}

float ActiveUsersItems::min_width(float room) const
{
    if (m_context.model.groups.empty())
        return 0;
    return table_width(columns(), room);
}

void ActiveUsersItems::draw(Ui& ui, std::size_t item)
{
    auto const& model = m_context.model;
    if (model.groups.empty()) {
        empty_text(ui, "No active users right now.");
        return;
    }
    auto where = active_item(model.group_starts, item);
    auto const& group = model.groups[where.group];
    switch (where.kind) {
    case ActiveItem::Kind::Heading:
        room_group_header(ui, group.label, group.rows.size());
        ui.add_space(10);
        return;
    case ActiveItem::Kind::Header: {
        table_header(ui, columns(), group.rows.size(), active_row_height);
        return;
    }
    case ActiveItem::Kind::Row:
        table_row(ui, group, where.row);
        return;
    case ActiveItem::Kind::Gap:
        ui.add_space(22);
        return;
    }
}

void ActiveUsersItems::table_row(Ui& ui, ActiveGroup const& group, std::size_t k)
{
    auto const& p = theme::active_palette();
    auto table = admin::table_row(ui, columns(), k, group.rows.size(), active_row_height);
    // The index is good only for the list the model was built from, so the model has to be current
    // when this runs.
    ActiveRow row = read_active(m_context.app.account.admin_active_users[group.rows[k]]);
    Rect rect = table.rect();
    table.text(ui, 0, row.name, 14.5f, theme::weight::medium, p.text);
    // The narrow columns have no ID; there column 1 is the button's.
    if (m_context.narrow == Narrow::No)
        table.text(ui, 1, row.ws_id, 13, theme::weight::regular, p.text_muted);
    if (auto action = kick_action(row, group.room_id)) {
        // The button's area runs from the start of the last column to 14 before the table's edge
        // and is filled from the right.
        Ui button = ui.child(Rect::from_min_max({ table.starts.back(), rect.top() }, { table.right() - 14, rect.bottom() }),
            Layout::right_to_left(Align::Center));
        auto response = kit::danger_button(button, "Kick (1 day)", 34, kit::Width::Fitted, 0);
        // kick_action yields an action only when db_id is present, so it can be dereferenced here.
        response.test_id(fmt::format("kick-{}-{}", group.room_id, *row.db_id));
        if (response.clicked)
            chosen = std::move(action);
    }
}

}
