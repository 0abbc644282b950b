/*
 * Defines the record for a room and the table that ties its members to their JSON keys. A read
 * starts in from_json_text, goes through the Codec specialization to TextPath, and fills the
 * members that json_fields lists. A new member therefore needs both a declaration and an entry in
 * that table.
 */
#pragma once

// One room as the room list and the room search show it.

#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct RoomInfo;
}

namespace json {

template<>
struct Codec<records::RoomInfo> : records::TextPath<records::RoomInfo> { };

}

namespace records {

struct RoomInfo {
    std::int32_t id { 0 };
    std::string name;
    bool is_private { false };
    std::int32_t max_capacity { 0 };
    std::int32_t user_count { 0 };
    bool is_member { false };
    bool unread { false };
    bool is_new { false };
    std::string last_activity;
    std::string created_at;
    // Optional keeps a room without a known owner apart from one whose owner id is 0.
    std::optional<std::int32_t> owner_id;
    std::optional<bool> has_password;
    bool is_owner { false };
    bool can_delete { false };
    bool can_manage { false };

    static Result<RoomInfo> from_json_text(std::string_view text) { return json::read_text<RoomInfo>(text); }

    // The defaulted comparison covers each member, so a field added to the record takes part in
    // equality without further work.
    friend bool operator==(RoomInfo const&, RoomInfo const&) = default;
};

// Found through the Tag argument, which carries the type and no data. Three keys are registered as
// required; the others are plain fields, whose members start from the initialisers above.
constexpr auto json_fields(json::Tag<RoomInfo>)
{
    return json::record("RoomInfo",
        json::required("id", &RoomInfo::id),
        json::required("name", &RoomInfo::name),
        json::required("is_private", &RoomInfo::is_private),
        json::field("max_capacity", &RoomInfo::max_capacity),
        json::field("user_count", &RoomInfo::user_count),
        json::field("is_member", &RoomInfo::is_member),
        json::field("unread", &RoomInfo::unread),
        json::field("is_new", &RoomInfo::is_new),
        json::field("last_activity", &RoomInfo::last_activity),
        json::field("created_at", &RoomInfo::created_at),
        json::field("owner_id", &RoomInfo::owner_id),
        json::field("has_password", &RoomInfo::has_password),
        json::field("is_owner", &RoomInfo::is_owner),
        json::field("can_delete", &RoomInfo::can_delete),
        json::field("can_manage", &RoomInfo::can_manage));
}

}
