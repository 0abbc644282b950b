#pragma once

// The rows of the admin lists, read key by key from the JSON values the
// service sent. Every key has a fallback: a missing key, a value of another
// type, a floating-point number or an integer beyond 64 bits all read as
// absent, and a row that is no object reads as all fallbacks. Nothing here
// fails on bad input.

#include "json/json_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::admin {

// The member as a signed 64-bit integer; none unless it is a JSON integer
// in that range (5.0 and 2^63 are none).
std::optional<std::int64_t> integer_member(json::JsonValue const& row, std::string_view key);
// The member's text; empty unless it is a JSON string. The text lives in the
// row, so a row that is about to go away is refused here and below.
std::string_view string_member(json::JsonValue const& row, std::string_view key);
std::string_view string_member(json::JsonValue&& row, std::string_view key) = delete;
// The member's value when it is a JSON boolean (1 and "true" are none).
std::optional<bool> bool_member(json::JsonValue const& row, std::string_view key);

// The id an action may carry: requests take 32-bit ids, and cutting a
// larger one to its low bits would act on another record.
std::optional<std::int32_t> action_id(std::int64_t id);

struct RoomRow {
    std::int64_t id { 0 };
    std::string_view name;
    // Only the boolean false makes a room public.
    bool is_public { false };
    std::int64_t capacity { 0 };
    std::string_view creator_name;
    std::string_view creator_username;
    // Only the boolean true offers Delete.
    bool can_delete { false };
};
RoomRow read_room(json::JsonValue const& row);
RoomRow read_room(json::JsonValue&& row) = delete;

struct UserRow {
    std::int64_t id { 0 };
    std::string_view name;
    std::string_view username;
    std::string_view email;
    std::string_view role;
};
UserRow read_user(json::JsonValue const& row);
UserRow read_user(json::JsonValue&& row) = delete;

struct ActiveRow {
    std::int64_t room_id { 0 };
    std::string_view name;
    std::string_view ws_id;
    // The account behind the session; guests have none and cannot be kicked.
    std::optional<std::int64_t> db_id;
};
ActiveRow read_active(json::JsonValue const& row);
ActiveRow read_active(json::JsonValue&& row) = delete;

// "Public" or "Private".
std::string_view room_type_word(bool is_public);
// "{name} @{username}", the bare name, or "—" without a name.
std::string created_by_text(RoomRow const& room);
// The narrow card's line: type, "{online} / {capacity} online", creator.
std::string room_card_line(RoomRow const& room, std::uint32_t online);
// "@{username} · {email}", either alone, or empty.
std::string user_card_line(UserRow const& user);
// The role a badge and the picker show: "user" for an empty one.
std::string_view shown_role(std::string_view role);
// "Room #{}" when the rooms list has no entry for the id.
std::string group_label(std::optional<std::string_view> room_name, std::int64_t room_id);
// The export's default file name.
std::string export_file_name(std::int64_t user_id);

}
