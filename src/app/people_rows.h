#pragma once

// The orders of the lists the views show, the rows built for them and the
// helpers of the admin tables. All texts compare as UTF-8 bytes, a prefix
// first; orders that ignore case compare the full Unicode lower case.

#include "json/json_value.h"
#include "records/conversation.h"
#include "records/room_info.h"
#include "util/db_id.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ConversationRow {
    std::string key;
    std::string name;
    std::string last_message;
    std::optional<std::string> photo_url;
    std::uint32_t unread_count { 0 };
    std::string last_ts;

    friend bool operator==(ConversationRow const&, ConversationRow const&) = default;
};

struct MemberRow {
    std::string name;
    std::string username_label;
    std::optional<std::string> photo_url;
    // Absent, "Owner" or "Admin".
    std::optional<std::string> badge;
    std::int32_t id { 0 };
    bool online { false };

    friend bool operator==(MemberRow const&, MemberRow const&) = default;
};

struct Profile {
    std::string name;
    std::string role;
    std::optional<std::string> photo_url;
    std::optional<std::string> username;

    friend bool operator==(Profile const&, Profile const&) = default;
};

// Newest activity first (last_activity, else created_at), then by name.
bool room_order(records::RoomInfo const& a, records::RoomInfo const& b);
// Latest last_ts first, then by peer name.
bool conversation_order(records::ConversationSummary const& a, records::ConversationSummary const& b);
// Online first, then by name.
bool member_order(MemberRow const& a, MemberRow const& b);
bool name_order(std::string_view a, std::string_view b);

using util::parse_db_id;

// Admin table rows by their integer "id": the row's "name" when it is a
// string, else an empty text. A later row replaces an earlier one.
std::map<std::int64_t, std::string> id_name_map(std::vector<json::JsonValue> const& rows);

// The admin search text as rows are matched against it: trimmed and
// lower-cased.
std::string admin_search_query(std::string_view text);
// Whether the row's lower-cased "name", "email" or "username" contains the
// query (of admin_search_query); every row matches an empty one.
bool admin_row_matches(json::JsonValue const& row, std::string_view query);

// The rows whose "name", "email" or "username" contains the trimmed,
// lower-cased search text; every row when it is empty.
std::vector<json::JsonValue> admin_row_filter(std::vector<json::JsonValue> const& rows, std::string_view text);

}
