/*
 * Orders rooms, conversations and members for display, and reads and filters rows that arrive as
 * JSON. The three list orders fall back on name_order when their first criterion ties. The filter
 * cleans the typed text once and then tests each row against it.
 */
#include "app/people_rows.h"

#include "app/text.h"

#include <charconv>

namespace app {

namespace {

// A room without activity is placed by its creation time.
std::string_view activity_of(records::RoomInfo const& room)
{
    return room.last_activity.empty() ? std::string_view(room.created_at) : std::string_view(room.last_activity);
}

// A missing key and a value that is not a string both give an empty view.
std::string_view string_member(json::JsonValue const& row, std::string_view key)
{
    auto const* value = row.find(key);
    if (!value || value->kind() != json::JsonValue::Kind::String)
        return {};
    return value->as_string();
}

}

// Times are compared as text, the later one first, so they must share one format.
bool room_order(records::RoomInfo const& a, records::RoomInfo const& b)
{
    auto activity_a = activity_of(a);
    auto activity_b = activity_of(b);
    if (activity_a != activity_b)
        return activity_a > activity_b;
    return name_order(a.name, b.name);
}

bool conversation_order(records::ConversationSummary const& a, records::ConversationSummary const& b)
{
    // An empty time sorts after every other.
    if (a.last_ts != b.last_ts)
        return a.last_ts > b.last_ts;
    return name_order(a.peer_name, b.peer_name);
}

bool member_order(MemberRow const& a, MemberRow const& b)
{
    if (a.online != b.online)
        return a.online;
    return name_order(a.name, b.name);
}

bool name_order(std::string_view a, std::string_view b)
{
    return less_ignoring_case(a, b);
}

// Rows whose id is missing or not a whole number that fits are skipped. A missing name becomes an
// empty one, and of two rows with the same id the later wins.
std::map<std::int64_t, std::string> id_name_map(std::vector<json::JsonValue> const& rows)
{
    std::map<std::int64_t, std::string> names;
    for (auto const& row : rows) {
        auto const* id = row.find("id");
        if (!id || id->kind() != json::JsonValue::Kind::Number || !id->as_number().is_integer())
            continue;
        auto value = id->as_number().to_integer<std::int64_t>();
        if (!value)
            continue;
        names[*value] = std::string(string_member(row, "name"));
    }
    return names;
}

std::string admin_search_query(std::string_view text) { return lower_case(trim(text)); }

// The query must come from admin_search_query, which turns " Ann " into "ann"; capitals left in it
// would not match.
bool admin_row_matches(json::JsonValue const& row, std::string_view query)
{
    if (query.empty())
        return true;
    for (auto key : { "name", "email", "username" }) {
        if (contains_lower_cased(string_member(row, key), query))
            return true;
    }
    return false;
}

std::vector<json::JsonValue> admin_row_filter(std::vector<json::JsonValue> const& rows, std::string_view text)
{
    std::string query = admin_search_query(text);
    std::vector<json::JsonValue> kept;
    for (auto const& row : rows) {
        if (admin_row_matches(row, query))
            kept.push_back(row);
    }
    return kept;
}

}
