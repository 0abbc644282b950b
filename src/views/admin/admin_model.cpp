/*
 * Derives from the raw admin lists what the tabs draw: sessions per room, the users that match the
 * search, the sessions grouped by room and a key for each row. The model refers to rows by index,
 * so it is good only for the lists it was built from. admin_model keeps one model in the context's
 * memory and rebuilds it when the revision, a list's size or the search changes.
 */
#include "views/admin/admin_model.h"

#include "app/people_rows.h"
#include "views/admin/admin_rows.h"

#include <array>
#include <optional>

namespace ui::admin {

namespace {

// Keys by a row's id; a repeated id gets its occurrence as well, so that
// two rows never share a key.
template<typename IdOf>
std::vector<Id> row_keys(std::vector<json::JsonValue> const& rows, std::string_view kind, IdOf id_of)
{
    std::vector<Id> keys;
    keys.reserve(rows.size());
    std::unordered_map<std::uint64_t, std::uint32_t> seen;
    for (auto const& row : rows) {
        Id base = id_of(row);
        auto& count = seen[base.value()];
        // Ids 7, 7 and 9 give keys from 7, from 7 with occurrence 1, and from 9. The first
        // occurrence carries no number, so a later duplicate does not change its key.
        keys.push_back(count == 0 ? Id::make(kind, base) : Id::make(kind, base, count));
        ++count;
    }
    return keys;
}

// The last model together with the inputs it was built from, which admin_model compares with the
// current ones.
struct Cached {
    std::uint64_t revision { 0 };
    std::array<std::size_t, 3> sizes {};
    std::string search;
    bool built { false };
    AdminModel model;
};

}

// Each group takes its rows plus three more items, so groups of 2 and 1 rows give {0, 5, 9}. The
// closing entry is the total, and lets the last group's size be read as a difference like the
// others; no groups give {0}.
std::vector<std::size_t> group_starts(std::vector<ActiveGroup> const& groups)
{
    std::vector<std::size_t> starts;
    starts.reserve(groups.size() + 1);
    std::size_t next = 0;
    for (auto const& group : groups) {
        starts.push_back(next);
        next += group.rows.size() + 3;
    }
    starts.push_back(next);
    return starts;
}

AdminModel build_admin_model(AdminLists const& lists, std::string_view search)
{
    AdminModel model;
    for (auto const& row : lists.active_users) {
        // A session without an integer room_id adds to no room's count.
        if (auto room = integer_member(row, "room_id"))
            ++model.online[*room];
    }

    std::string query = app::admin_search_query(search);
    for (std::size_t i = 0; i < lists.users.size(); ++i) {
        if (app::admin_row_matches(lists.users[i], query))
            model.users.push_back(i);
    }

    auto names = app::id_name_map(lists.rooms);
    std::unordered_map<std::int64_t, std::size_t> group_of;
    for (std::size_t i = 0; i < lists.active_users.size(); ++i) {
        std::int64_t room = read_active(lists.active_users[i]).room_id;
        // The index offered is the one the new group gets from the push_back below. Groups thus
        // stand in the order of their first session, and rows keep the list's order.
        auto [it, added] = group_of.try_emplace(room, model.groups.size());
        if (added) {
            auto name = names.find(room);
            std::optional<std::string_view> known;
            if (name != names.end())
                known = name->second;
            model.groups.push_back(ActiveGroup { room, group_label(known, room), {} });
        }
        model.groups[it->second].rows.push_back(i);
    }

    model.group_starts = group_starts(model.groups);

    // Rows without an integer id all fall back to 0, and row_keys then tells them apart by
    // occurrence.
    auto by_id = [](json::JsonValue const& row) { return Id::make(integer_member(row, "id").value_or(0)); };
    model.room_keys = row_keys(lists.rooms, "room", by_id);
    model.user_keys = row_keys(lists.users, "user", by_id);
    model.active_keys = row_keys(lists.active_users, "session",
        [](json::JsonValue const& row) { return Id::make(string_member(row, "ws_id")); });
    return model;
}

AdminModel const& admin_model(app::App const& app, Context& ctx)
{
    auto const& account = app.account;
    auto& cached = ctx.memory().get_or_insert<Cached>(Id::make("admin-model"));
    std::array<std::size_t, 3> sizes { account.admin_rooms.size(), account.admin_users.size(),
        account.admin_active_users.size() };
    // The sizes catch lists that were replaced without a new stamp.
    if (!cached.built || cached.revision != account.admin_lists_revision || cached.sizes != sizes
        || cached.search != account.admin_search) {
        // Taken before the model is replaced, since the assignment overwrites the old generation
        // and the count has to go on from it.
        std::uint64_t generation = cached.model.generation + 1;
        cached.model = build_admin_model({ account.admin_rooms, account.admin_users, account.admin_active_users },
            account.admin_search);
        cached.model.generation = generation;
        cached.revision = account.admin_lists_revision;
        cached.sizes = sizes;
        cached.search = account.admin_search;
        cached.built = true;
    }
    return cached.model;
}

}
