/*
 * Presents the rooms as numbered grid items: one text item when there are none, one card per room
 * in the narrow layout, otherwise a header followed by a table row per room. count, row_id,
 * min_width and draw each work out that layout for themselves, so a change to the numbering must
 * be made in all four. Row i of the room list belongs to room_keys[i]. A click on Delete deletes
 * nothing here: it only leaves an action in chosen.
 */
#include "views/admin/rooms_tab.h"

#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

#include <fmt/format.h>

namespace ui::admin {

namespace {

// A room without an entry in the map counts as having nobody online.
std::uint32_t online_in(AdminModel const& model, std::int64_t room)
{
    auto it = model.online.find(room);
    return it == model.online.end() ? 0 : it->second;
}

}

// The card and the table row both ask here before they show a button, so neither offers a Delete
// that has no action behind it.
std::optional<app::PendingAdminAction> room_delete_action(RoomRow const& room)
{
    if (!room.can_delete)
        return std::nullopt;
    auto id = action_id(room.id);
    if (!id)
        return std::nullopt;
    // The action holds its own copy of the name, so it does not depend on the row after this
    // frame.
    return app::admin_action::DeleteRoom { *id, std::string(room.name) };
}

std::optional<app::PendingAdminAction> room_card(Ui& ui, RoomRow const& room, std::uint32_t online)
{
    auto const& p = theme::active_palette();
    std::optional<app::PendingAdminAction> chosen;
    ui.set_item_spacing_y(0);
    ui.set_min_width(ui.available_width());
    card_title(ui, room.name, room.id);
    ui.add_space(4);
    label(ui, room_card_line(room, online), TextFormat::simple(12.5f, theme::weight::regular, p.text_muted));
    if (auto action = room_delete_action(room)) {
        ui.add_space(8);
        if (kit::danger_button(ui, "Delete", 34, kit::Width::Fitted, 0).test_id(fmt::format("room-delete-{}", room.id)).clicked)
            chosen = std::move(action);
    }
    return chosen;
}

void RoomsItems::title(Ui& ui) { section_title(ui, "Rooms", rows().size()); }

// Three rooms give 3 items as cards and 4 as a table with its header; no rooms still give 1, for
// the text.
std::size_t RoomsItems::count() const
{
    if (rows().empty())
        return 1;
    return m_context.narrow == Narrow::Yes ? rows().size() : rows().size() + 1;
}

RowId RoomsItems::row_id(std::size_t item) const
{
    std::uint64_t version = m_context.model.generation;
    if (rows().empty())
        return { Id::make("rooms-empty"), 0 };
    if (m_context.narrow == Narrow::Yes)
        return { m_context.model.room_keys[item], version };
    // The header takes item 0 of the table, so item 3 is the room with room_keys[2].
    if (item == 0)
        return { Id::make("rooms-header"), 0 };
    return { m_context.model.room_keys[item - 1], version };
}

float RoomsItems::min_width(float room) const
{
    // Cards and the empty text ask for no minimum width; only the table's columns do.
    if (m_context.narrow == Narrow::Yes || rows().empty())
        return 0;
    return table_width(room_columns, room);
}

void RoomsItems::draw(Ui& ui, std::size_t item)
{
    if (rows().empty()) {
        empty_text(ui, "No rooms.");
        return;
    }
    if (m_context.narrow == Narrow::Yes) {
        RoomRow room = read_room(rows()[item]);
        card(ui, [&](Ui& card) {
            if (auto action = room_card(card, room, online_in(m_context.model, room.id)))
                chosen = std::move(action);
        });
        return;
    }
    if (item == 0) {
        table_header(ui, room_columns, rows().size(), room_row_height);
        return;
    }
    table_row(ui, item - 1);
}

void RoomsItems::table_row(Ui& ui, std::size_t k)
{
    auto const& p = theme::active_palette();
    auto row = admin::table_row(ui, room_columns, k, rows().size(), room_row_height);
    RoomRow room = read_room(rows()[k]);
    Rect rect = row.rect();
    std::uint32_t online = online_in(m_context.model, room.id);
    row.text(ui, 0, fmt::format("#{}", room.id), 14, theme::weight::regular, p.text_muted);
    row.text(ui, 1, room.name, 14.5f, theme::weight::medium, p.text);
    type_pill(ui, row.starts[2], rect.center().y, room.is_public);
    row.text(ui, 3, fmt::format("{}", room.capacity), 14, theme::weight::regular, p.text);
    row.text(ui, 4, fmt::format("{} / {}", online, room.capacity), 14, theme::weight::regular, p.text);
    row.text(ui, 5, created_by_text(room), 13.5f, theme::weight::regular, p.text_muted);
    if (auto action = room_delete_action(room)) {
        // The button's cell runs from the start of the unnamed last column to 14 short of the
        // row's right end, and fills from the right.
        Ui button = ui.child(Rect::from_min_max({ row.starts[6], rect.top() }, { row.right() - 14, rect.bottom() }),
            Layout::right_to_left(Align::Center));
        if (kit::danger_button(button, "Delete", 36, kit::Width::Fitted, 0).test_id(fmt::format("room-delete-{}", room.id)).clicked)
            chosen = std::move(action);
    }
}

}
