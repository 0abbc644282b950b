#pragma once

// The Rooms tab: every room with its type, capacity, the users online in
// it and its creator, and Delete where the service allows it.

#include "views/admin/admin_grid.h"
#include "views/admin/admin_rows.h"
#include "views/admin/admin_tables.h"

#include <array>
#include <optional>

namespace ui::admin {

inline constexpr std::array<Column, 7> room_columns { {
    { "ID", 70 },
    { "Name", 0.5f },
    { "Type", 100 },
    { "Capacity", 96 },
    { "Online", 90 },
    { "Created by", 0.5f },
    { "", 104 },
} };
inline constexpr float room_row_height = 64;

// The action "Delete" parks; none when the row offers no Delete (the
// service says it may not, or its id does not fit a request).
std::optional<app::PendingAdminAction> room_delete_action(RoomRow const& room);

// The card of a room in the narrow layout; gives the action clicked.
std::optional<app::PendingAdminAction> room_card(Ui& ui, RoomRow const& room, std::uint32_t online);

class RoomsItems final : public ActionTabItems {
public:
    using ActionTabItems::ActionTabItems;
    void title(Ui& ui) override;
    std::size_t count() const override;
    RowId row_id(std::size_t item) const override;
    void draw(Ui& ui, std::size_t item) override;
    float min_width(float room) const override;

private:
    std::vector<json::JsonValue> const& rows() const { return m_context.app.account.admin_rooms; }
    void table_row(Ui& ui, std::size_t k);
};

}
