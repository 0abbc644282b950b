#pragma once

// What the admin tabs derive from the three lists: the online count of each
// room, the users left by the search, the groups of active users with
// their room labels, and a stable key for every row. It is built once per
// change of the lists or the search text and kept in the UI's memory, so a
// frame's cost does not grow with the lists.

#include "app/app.h"
#include "ui/core/context.h"
#include "ui/core/id.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui::admin {

struct ActiveGroup {
    std::int64_t room_id { 0 };
    std::string label;
    // Indices into the active-users list, in list order.
    std::vector<std::size_t> rows;
};

struct AdminModel {
    // The room id → number of active users whose "room_id" is that id.
    std::unordered_map<std::int64_t, std::uint32_t> online;
    // Indices of the users the search keeps, in list order.
    std::vector<std::size_t> users;
    // In the order of each group's first row.
    std::vector<ActiveGroup> groups;
    // The first body item of each group, and the end of the last one.
    std::vector<std::size_t> group_starts;
    // Keys of the rows of each list, by index: the row's id, told apart by
    // its occurrence when ids repeat.
    std::vector<Id> room_keys;
    std::vector<Id> user_keys;
    std::vector<Id> active_keys;
    // Changes with every rebuild: the tables' versions and revisions.
    std::uint64_t generation { 0 };
};

// Each group takes its heading, its header band, its rows and the gap
// after it; gives where each group's items start, then the total.
std::vector<std::size_t> group_starts(std::vector<ActiveGroup> const& groups);

struct AdminLists {
    std::vector<json::JsonValue> const& rooms;
    std::vector<json::JsonValue> const& users;
    std::vector<json::JsonValue> const& active_users;
};

AdminModel build_admin_model(AdminLists const& lists, std::string_view search);

// The model of the App's lists and search, built again only when they
// changed since the last frame.
AdminModel const& admin_model(app::App const& app, Context& ctx);

}
