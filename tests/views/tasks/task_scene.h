#pragma once

// Task lists for the headless task view tests: records made in one line,
// and an App signed in with room 7 open and its lists loaded.

#include "app/app.h"
#include "records/task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace task_scene {

constexpr std::int32_t room = 7;

inline records::TaskItem task(std::int32_t id, std::string text, std::string status = "open")
{
    records::TaskItem t;
    t.id = id;
    t.text = std::move(text);
    t.status = std::move(status);
    return t;
}

inline records::TaskList task_list(std::int32_t id, std::string title, std::vector<records::TaskItem> items,
    std::optional<std::string> created_by = std::nullopt)
{
    records::TaskList l;
    l.id = id;
    l.room_id = room;
    l.title = std::move(title);
    l.created_by = std::move(created_by);
    for (auto& item : items)
        item.list_id = id;
    l.items = std::move(items);
    return l;
}

inline records::TaskComment comment(std::int32_t id, std::int32_t item, std::string kind, std::optional<std::string> user,
    std::optional<std::string> name, std::string body = {}, std::string created_at = "2024-05-01T10:00:00Z")
{
    records::TaskComment c;
    c.id = id;
    c.item_id = item;
    c.kind = std::move(kind);
    c.user_id = std::move(user);
    c.user_name = std::move(name);
    c.body = std::move(body);
    c.created_at = std::move(created_at);
    return c;
}

// Room 7 ("Project") open, with these lists loaded; alice (db-1) is a plain
// member unless the test makes her more.
inline void open_room(app::App& app, std::vector<records::TaskList> lists, bool owner = false)
{
    records::RoomInfo info;
    info.id = room;
    info.name = "Project";
    info.is_owner = owner;
    app.account.rooms = { info };
    app.conversation.open_chat = app::ChatTarget::room(room);
    app.account.tasks.reset_for_room(room);
    app.account.tasks.replace_lists(room, std::move(lists));
    app.account.tasks_open = true;
}

}
