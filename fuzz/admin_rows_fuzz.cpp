// Feeds arbitrary text to the readers of the admin panel's rows. A text that
// is a JSON array stands for all three lists at once; every row must read
// without failing, every id an action would carry must fit 32 bits, and the
// derived groups must cover every active row exactly once.

#include "views/admin/active_users_tab.h"
#include "views/admin/admin_model.h"
#include "views/admin/admin_rows.h"
#include "views/admin/rooms_tab.h"

#include "json/json_value.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace ui::admin;
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto value = json::parse_json_value(text);
    if (!value || value->kind() != json::JsonValue::Kind::Array)
        return 0;
    auto const& rows = value->as_array();
    for (auto const& row : rows) {
        auto room = read_room(row);
        (void)created_by_text(room);
        (void)room_card_line(room, 0);
        if (auto action = room_delete_action(room))
            check(std::get<app::admin_action::DeleteRoom>(*action).room_id == room.id);
        auto user = read_user(row);
        (void)user_card_line(user);
        auto active = read_active(row);
        if (auto kick = kick_action(active, active.room_id))
            check(std::get<app::admin_action::Kick>(*kick).user_id == *active.db_id);
    }
    auto model = build_admin_model({ rows, rows, rows }, text.substr(0, 8));
    std::size_t grouped = 0;
    for (auto const& group : model.groups)
        grouped += group.rows.size();
    check(grouped == rows.size());
    check(model.group_starts.size() == model.groups.size() + 1);
    check(model.room_keys.size() == rows.size() && model.active_keys.size() == rows.size());
    check(model.users.size() <= rows.size());
    for (std::size_t item = 0; item < model.group_starts.back(); ++item)
        check(active_item(model.group_starts, item).group < model.groups.size());
    return 0;
}
