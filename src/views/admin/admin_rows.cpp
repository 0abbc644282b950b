/*
 * Turns one JSON row into a plain struct of typed fields, and builds the short texts that tables
 * and cards show from those structs. The three member readers check the kind of a value before
 * they convert it, and the row readers then choose the fallback for each key. Text fields are
 * views into the JSON row, so a struct must not outlive the list it was read from, while the text
 * builders that join parts return strings of their own.
 */
#include "views/admin/admin_rows.h"

#include <fmt/format.h>

#include <limits>

namespace ui::admin {

// The kind is tested before as_number is called, so a missing key and a value of another kind both
// end here. The range is left to to_integer, whose empty result is passed on.
std::optional<std::int64_t> integer_member(json::JsonValue const& row, std::string_view key)
{
    auto const* value = row.find(key);
    if (!value || value->kind() != json::JsonValue::Kind::Number)
        return std::nullopt;
    return value->as_number().to_integer<std::int64_t>();
}

// An absent member and an empty string look the same to the caller, which is why the text builders
// below test only for empty.
std::string_view string_member(json::JsonValue const& row, std::string_view key)
{
    auto const* value = row.find(key);
    if (!value || value->kind() != json::JsonValue::Kind::String)
        return {};
    return value->as_string();
}

std::optional<bool> bool_member(json::JsonValue const& row, std::string_view key)
{
    auto const* value = row.find(key);
    if (!value || value->kind() != json::JsonValue::Kind::Bool)
        return std::nullopt;
    return value->as_bool();
}

// The bounds are compared in 64 bits, before the cast. For example 4294967297 is refused, where a
// bare cast would give 1 and name a different record.
std::optional<std::int32_t> action_id(std::int64_t id)
{
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(id);
}

RoomRow read_room(json::JsonValue const& row)
{
    RoomRow room;
    room.id = integer_member(row, "id").value_or(0);
    room.name = string_member(row, "name");
    // Comparing an optional with a bool is true only when it holds that value. A missing or
    // mistyped is_private is therefore not equal to false, and the room reads as private;
    // can_delete below falls back to false in the same way.
    room.is_public = bool_member(row, "is_private") == false;
    room.capacity = integer_member(row, "max_capacity").value_or(0);
    room.creator_name = string_member(row, "creator_name");
    room.creator_username = string_member(row, "creator_username");
    room.can_delete = bool_member(row, "can_delete") == true;
    return room;
}

UserRow read_user(json::JsonValue const& row)
{
    UserRow user;
    user.id = integer_member(row, "id").value_or(0);
    user.name = string_member(row, "name");
    user.username = string_member(row, "username");
    user.email = string_member(row, "email");
    user.role = string_member(row, "role");
    return user;
}

// db_id stays optional, unlike room_id, because no account must be told apart from an account with
// id 0.
ActiveRow read_active(json::JsonValue const& row)
{
    ActiveRow active;
    active.room_id = integer_member(row, "room_id").value_or(0);
    active.name = string_member(row, "name");
    active.ws_id = string_member(row, "ws_id");
    active.db_id = integer_member(row, "db_id");
    return active;
}

std::string_view room_type_word(bool is_public) { return is_public ? "Public" : "Private"; }

// The username alone is not enough: without a creator name the result is the dash, even when a
// username is present.
std::string created_by_text(RoomRow const& room)
{
    if (room.creator_name.empty())
        return "\u2014";
    if (room.creator_username.empty())
        return std::string(room.creator_name);
    return fmt::format("{} @{}", room.creator_name, room.creator_username);
}

// A public room with 3 active users, a capacity of 10 and the creator Ann gives "Public · 3 / 10
// online · Ann". The online count is passed in because the room's own row does not hold it.
std::string room_card_line(RoomRow const& room, std::uint32_t online)
{
    std::string_view creator = room.creator_name.empty() ? std::string_view("\u2014") : room.creator_name;
    return fmt::format("{} \u00b7 {} / {} online \u00b7 {}", room_type_word(room.is_public), online, room.capacity, creator);
}

// The separator is added only when the username has already put text in the line, so an email
// alone does not start with a dot.
std::string user_card_line(UserRow const& user)
{
    std::string line;
    if (!user.username.empty())
        line = fmt::format("@{}", user.username);
    if (!user.email.empty()) {
        if (!line.empty())
            line += " \u00b7 ";
        line += user.email;
    }
    return line;
}

std::string_view shown_role(std::string_view role) { return role.empty() ? std::string_view("user") : role; }

// Only an absent name falls back to the number; a name that is present but empty is returned as it
// is.
std::string group_label(std::optional<std::string_view> room_name, std::int64_t room_id)
{
    if (room_name)
        return std::string(*room_name);
    return fmt::format("Room #{}", room_id);
}

std::string export_file_name(std::int64_t user_id) { return fmt::format("moravine-data-{}.json", user_id); }

}
