#pragma once

// Who is looking at the task lists, rebuilt every frame by the Tasks
// section: the own key, the people who can be named and assigned, their
// loaded pictures and the rights that decide which buttons show. The
// service enforces the rights; the views only hide what would be refused.

#include "app/app.h"
#include "records/task.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tasks {

using Person = std::pair<std::string, std::string>;

struct TaskViewer {
    std::string my_key;
    // (user key, display name), sorted by name.
    std::vector<Person> people;
    std::unordered_map<std::string, app::TextureHandle> photos;
    bool is_admin { false };
    bool owns_room { false };
};

// Only account keys with a name are offered ("db-" and a number): guests,
// whose keys are their names, can hold no task. The first entry of a key
// wins.
void add_person(std::vector<Person>& people, std::string key, std::string name);

// The people of the open room as the task widgets offer them: the room's
// members, then (in a public room) the users present and the accepted
// contacts, then the user; nicknames replace names; sorted by name.
std::vector<Person> room_people(app::App const& app, std::int32_t room_id);

// The viewer of the open room, without pictures (see with_photos).
TaskViewer make_viewer(app::App const& app, std::int32_t room_id);
// Fills in the loaded pictures and asks for the missing ones.
void with_photos(app::App& app, TaskViewer& viewer);

// The name paired with the key among the people, else the fallback, else
// "someone".
std::string person_name(TaskViewer const& viewer, std::string_view key, std::optional<std::string> const& fallback);

// An administrator, the room's owner or the list's creator.
bool may_manage_list(TaskViewer const& viewer, records::TaskList const& list);
// Only real comments, by their author or a list manager.
bool may_delete_comment(TaskViewer const& viewer, records::TaskList const& list, records::TaskComment const& comment);

// Statuses compare exactly; anything but "done" and "blocked" is open.
inline bool is_done(std::string_view status) { return status == "done"; }
inline bool is_blocked(std::string_view status) { return status == "blocked"; }

struct TaskCounts {
    std::size_t done { 0 };
    std::size_t stuck { 0 };
    std::size_t open { 0 };
    std::size_t total() const { return done + stuck + open; }
};
TaskCounts count_tasks(std::span<records::TaskItem const> items);

}
