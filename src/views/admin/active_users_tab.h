#pragma once

// The Active Users tab: the sessions connected right now, grouped by the
// room they are in, with "Kick (1 day)" for those with an account.

#include "views/admin/admin_grid.h"
#include "views/admin/admin_rows.h"
#include "views/admin/admin_tables.h"

#include <array>
#include <optional>

namespace ui::admin {

inline constexpr std::array<Column, 3> active_wide_columns { {
    { "Name", 0.6f },
    { "ID", 0.4f },
    { "", 140 },
} };
inline constexpr std::array<Column, 2> active_narrow_columns { {
    { "Name", 1 },
    { "", 130 },
} };
inline constexpr float active_row_height = 56;

// The kick "Kick (1 day)" parks; none for a guest or an id that does not
// fit a request.
std::optional<app::PendingAdminAction> kick_action(ActiveRow const& row, std::int64_t group_room);

// The group's heading: the Home icon, the room label and a count pill.
void room_group_header(Ui& ui, std::string_view label, std::size_t count);

// Where an item of the tab lies: a group's heading, its header band, one
// of its rows or the gap after it.
struct ActiveItem {
    enum class Kind : std::uint8_t {
        Heading,
        Header,
        Row,
        Gap,
    };
    Kind kind { Kind::Heading };
    std::size_t group { 0 };
    std::size_t row { 0 };
};
// The item at `item` of the groups whose first items are `starts` (see
// group_starts).
ActiveItem active_item(std::vector<std::size_t> const& starts, std::size_t item);

class ActiveUsersItems final : public ActionTabItems {
public:
    using ActionTabItems::ActionTabItems;
    void title(Ui& ui) override;
    std::size_t count() const override;
    RowId row_id(std::size_t item) const override;
    void draw(Ui& ui, std::size_t item) override;
    float min_width(float room) const override;

private:
    std::span<Column const> columns() const;
    void table_row(Ui& ui, ActiveGroup const& group, std::size_t k);
};

}
