/*
 * Works out who is looking at the tasks, whom they can be assigned to and what the viewer may do.
 * make_viewer gathers the key, the rights and the people of a room from the App; with_photos then
 * adds the pictures and therefore has to run after it. The remaining functions answer questions
 * from that snapshot without going back to the App.
 */
#include "views/tasks/task_viewer.h"

#include "app/people_rows.h"

#include <algorithm>
#include <fmt/format.h>

namespace tasks {
namespace {

// The nickname of an accepted contact with that account id, when set.
std::optional<std::string> nickname_of(app::App const& app, std::int32_t account_id)
{
    for (auto const& contact : app.account.contacts) {
        // The first accepted contact with this id decides, even if it has no nickname.
        if (contact.status == "accepted" && contact.user_id == account_id)
            return contact.nickname;
    }
    return std::nullopt;
}

records::RoomInfo const* find_room(app::App const& app, std::int32_t room_id)
{
    auto const& rooms = app.account.rooms;
    auto found = std::find_if(rooms.begin(), rooms.end(), [&](auto const& room) { return room.id == room_id; });
    return found == rooms.end() ? nullptr : &*found;
}

}

// Ignores a key without the "db-" prefix, an empty name and a key already in the list. As the
// first entry for a key stays, the order in which the callers add people decides which name is
// shown.
void add_person(std::vector<Person>& people, std::string key, std::string name)
{
    if (key.size() <= 2 || !key.starts_with("db-") || name.empty())
        return;
    if (std::any_of(people.begin(), people.end(), [&](Person const& p) { return p.first == key; }))
        return;
    people.emplace_back(std::move(key), std::move(name));
}

std::vector<Person> room_people(app::App const& app, std::int32_t room_id)
{
    std::vector<Person> people;
    for (auto const& member : app.account.room_members) {
        auto nickname = nickname_of(app, member.id);
        add_person(people, fmt::format("db-{}", member.id), nickname ? *nickname : member.name);
    }
    auto const* room = find_room(app, room_id);
    // A private room offers its members and the viewer alone. A room not found in the account's
    // list is handled like one that is not private.
    if (!room || !room->is_private) {
        for (auto const& user : app.account.room_users) {
            std::optional<std::string> nickname;
            // An id that does not parse gets no nickname, so the user's own name is used.
            if (auto id = app::parse_db_id(user.id))
                nickname = nickname_of(app, *id);
            add_person(people, user.id, nickname ? *nickname : user.name);
        }
        for (auto const& contact : app.account.contacts) {
            if (contact.status != "accepted")
                continue;
            add_person(people, fmt::format("db-{}", contact.user_id), contact.nickname ? *contact.nickname : contact.name);
        }
    }
    if (auto const& me = app.account.me)
        add_person(people, fmt::format("db-{}", me->id), me->name);
    // Sorted after the duplicates are gone, so the order of adding still settles which name wins.
    // The stable sort keeps people whose names compare equal in that order.
    std::stable_sort(people.begin(), people.end(), [](Person const& a, Person const& b) { return app::name_order(a.second, b.second); });
    return people;
}

TaskViewer make_viewer(app::App const& app, std::int32_t room_id)
{
    TaskViewer viewer;
    viewer.my_key = app.account.my_key;
    viewer.people = room_people(app, room_id);
    // Without a signed-in account or a role, is_admin keeps its default.
    if (auto const& me = app.account.me; me && me->role)
        viewer.is_admin = *me->role == "admin" || *me->role == "superadmin";
    if (auto const* room = find_room(app, room_id))
        viewer.owns_room = room->is_owner;
    return viewer;
}

void with_photos(app::App& app, TaskViewer& viewer)
{
    viewer.photos = app.assignable_people(viewer.people);
    for (auto const& [key, name] : viewer.people) {
        if (auto url = app.photo_url_of(key))
            app.request_picture(*url);
    }
}

// The name comes from the people of the room first, then from the fallback, even an empty one, and
// "someone" is used when there is neither.
std::string person_name(TaskViewer const& viewer, std::string_view key, std::optional<std::string> const& fallback)
{
    for (auto const& [k, name] : viewer.people) {
        if (k == key)
            return name;
    }
    return fallback ? *fallback : std::string("someone");
}

bool may_manage_list(TaskViewer const& viewer, records::TaskList const& list)
{
    // A list without a recorded creator can be managed only by an admin or the owner of the room.
    return viewer.is_admin || viewer.owns_room || (list.created_by && *list.created_by == viewer.my_key);
}

bool may_delete_comment(TaskViewer const& viewer, records::TaskList const& list, records::TaskComment const& comment)
{
    // Tested before any rights, so entries of another kind, such as recorded activity, cannot be
    // deleted even by an admin.
    if (comment.kind != "comment")
        return false;
    return (comment.user_id && *comment.user_id == viewer.my_key) || may_manage_list(viewer, list);
}

TaskCounts count_tasks(std::span<records::TaskItem const> items)
{
    TaskCounts counts;
    for (auto const& item : items) {
        // A status that is neither done nor blocked counts as open, unknown ones included, so the
        // three counts add up to the number of tasks.
        if (is_done(item.status))
            ++counts.done;
        else if (is_blocked(item.status))
            ++counts.stuck;
        else
            ++counts.open;
    }
    return counts;
}

}
