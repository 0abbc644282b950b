/*
 * Supplies short builders for the records that the details views show, and in_general, which puts
 * an app into a known room. Each builder sets just the fields these tests care about and leaves
 * the others at their defaults. A test usually calls in_general first, then sets the open flags of
 * the sections it wants and runs frames.
 */
#pragma once

// Rooms, members, pins, files and hits for the details views' tests.

#include "app/app.h"
#include "app/timeline.h"
#include "records/people.h"
#include "records/room_info.h"
#include "views/view_fixture.h"

#include <cstdint>
#include <optional>
#include <string>

namespace views_test {

// Without an owner argument the room has no owner. The user is a member in either case.
inline records::RoomInfo details_room(std::int32_t id, std::string name, std::optional<std::int32_t> owner = {})
{
    records::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.is_member = true;
    r.owner_id = owner;
    return r;
}

// An absent role or username stays an empty optional, which is not the same as an empty string.
inline records::MemberInfo member(std::int32_t id, std::string name, bool online, std::optional<std::string> role = {},
    std::optional<std::string> username = {})
{
    records::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.online = online;
    m.role = std::move(role);
    m.username = std::move(username);
    return m;
}

inline app::TimelineMessage message(std::string id, std::string sender, std::string text, std::string time = "09:30")
{
    app::TimelineMessage m;
    m.id = std::move(id);
    // The sender id is fixed, so messages given different sender names still share one id.
    m.sender_id = "db-2";
    m.sender_name = std::move(sender);
    m.text = std::move(text);
    m.time_label = std::move(time);
    return m;
}

inline records::RoomFile room_file(std::int32_t id, std::string name, std::string mime, std::int64_t size,
    std::string uploader = "Bob", std::string created_at = "2026-03-04T10:00:00+00:00")
{
    records::RoomFile f;
    f.id = id;
    f.filename = std::move(name);
    f.mime = std::move(mime);
    f.size = size;
    f.uploader = std::move(uploader);
    f.created_at = std::move(created_at);
    return f;
}

inline records::ContactRow contact(std::int32_t id, std::int32_t user_id, std::string name, std::string status,
    std::string direction, std::optional<std::string> username = {})
{
    records::ContactRow c;
    // Two different numbers: id belongs to the contact row, user_id to the person in it.
    c.id = id;
    c.user_id = user_id;
    c.name = std::move(name);
    c.status = std::move(status);
    c.direction = std::move(direction);
    c.username = std::move(username);
    return c;
}

// Signed in as alice (db-1) in General (1), which alice owns.
inline void in_general(app::App& app)
{
    signed_in(app);
    app.account.rooms = { details_room(1, "General", 1), details_room(3, "Project X") };
    // The open chat and the joined room must name the same room, 1, for the user to be inside the
    // room on screen.
    app.conversation.open_chat = app::ChatTarget::room(1);
    app.account.joined_room = 1;
    // Two of the three members are online, which the members header shows as 2/3. Carol is the one
    // without a role.
    app.account.room_members = { member(1, "Alice", true, "superadmin", "alice"), member(2, "Bob", true, "admin", "bob"),
        member(3, "Carol", false, std::nullopt, "carol") };
}

}
