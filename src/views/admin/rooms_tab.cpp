#include "views/admin/rooms_tab.h"

#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"

#include <fmt/format.h>

namespace ui::admin {

namespace {

std::uint32_t online_in(AdminModel const& model, std::int64_t room)
{
    auto it = model.online.find(room);
    return it == model.online.end() ? 0 : it->second;
}

}

std::optional<app::PendingAdminAction> room_delete_action(RoomRow const& room)
{
    if (!room.can_delete)
        return std::nullopt;
    auto id = action_id(room.id);
    if (!id)
        return std::nullopt;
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
    if (item == 0)
        return { Id::make("rooms-header"), 0 };
    return { m_context.model.room_keys[item - 1], version };
}

float RoomsItems::min_width(float room) const
{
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
        card_frame().show(ui, [&](Ui& card) {
            if (auto action = room_card(card, room, online_in(m_context.model, room.id)))
                chosen = std::move(action);
        });
        ui.add_space(10);
        return;
    }
    if (item == 0) {
        auto where = allocate_header_piece(ui, rows().size(), room_row_height);
        paint_table_header(ui, where, room_columns, column_starts(room_columns, where.table.left(), where.table.width()));
        return;
    }
    table_row(ui, item - 1);
}

void RoomsItems::table_row(Ui& ui, std::size_t k)
{
    auto const& p = theme::active_palette();
    auto where = allocate_row_piece(ui, k, rows().size(), room_row_height);
    paint_table_row(ui, where, k + 1 == rows().size() ? LastRow::Yes : LastRow::No);
    RoomRow room = read_room(rows()[k]);
    Rect row = where.piece;
    float right = where.table.right();
    auto starts = column_starts(room_columns, where.table.left(), where.table.width());
    auto cell = [&](std::size_t column, std::string_view text, float size, std::uint16_t weight, Color colour) {
        text_cell(ui, row, starts[column], cell_width(starts, column, right), text, size, weight, colour);
    };
    std::uint32_t online = online_in(m_context.model, room.id);
    cell(0, fmt::format("#{}", room.id), 14, theme::weight::regular, p.text_muted);
    cell(1, room.name, 14.5f, theme::weight::medium, p.text);
    type_pill(ui, starts[2], row.center().y, room.is_public);
    cell(3, fmt::format("{}", room.capacity), 14, theme::weight::regular, p.text);
    cell(4, fmt::format("{} / {}", online, room.capacity), 14, theme::weight::regular, p.text);
    cell(5, created_by_text(room), 13.5f, theme::weight::regular, p.text_muted);
    if (auto action = room_delete_action(room)) {
        Ui button = ui.child(Rect::from_min_max({ starts[6], row.top() }, { right - 14, row.bottom() }),
            Layout::right_to_left(Align::Center));
        if (kit::danger_button(button, "Delete", 36, kit::Width::Fitted, 0).test_id(fmt::format("room-delete-{}", room.id)).clicked)
            chosen = std::move(action);
    }
}

}
