#pragma once

// The records of the private-conversation list: the unread messages from one
// sender, and one conversation with its latest message and unread count. The
// application keeps and updates ConversationSummary values of its own too.

#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct UnreadPmItem;
struct ConversationSummary;
}

namespace json {

template<>
struct Codec<records::UnreadPmItem> : records::ValuePath<records::UnreadPmItem> { };
template<>
struct Codec<records::ConversationSummary> : records::ValuePath<records::ConversationSummary> { };

}

namespace records {

struct UnreadPmItem {
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::uint32_t unread_count { 0 };
    std::string last_message;
    std::string last_ts;

    static Result<UnreadPmItem> from_json_value(json::Value value) { return json::from_value<UnreadPmItem>(std::move(value)); }

    friend bool operator==(UnreadPmItem const&, UnreadPmItem const&) = default;
};

constexpr auto json_fields(json::Tag<UnreadPmItem>)
{
    return json::record("UnreadPmItem",
        json::required("sender_id", &UnreadPmItem::sender_id),
        json::required("sender_name", &UnreadPmItem::sender_name),
        json::field("sender_role", &UnreadPmItem::sender_role),
        json::required("unread_count", &UnreadPmItem::unread_count),
        json::field("last_message", &UnreadPmItem::last_message),
        json::field("last_ts", &UnreadPmItem::last_ts));
}

struct ConversationSummary {
    std::string peer_id;
    std::string peer_name;
    std::string peer_role;
    std::optional<std::string> peer_photo;
    std::string last_message;
    std::string last_ts;
    std::uint32_t unread_count { 0 };

    static Result<ConversationSummary> from_json_value(json::Value value) { return json::from_value<ConversationSummary>(std::move(value)); }

    friend bool operator==(ConversationSummary const&, ConversationSummary const&) = default;
};

constexpr auto json_fields(json::Tag<ConversationSummary>)
{
    return json::record("ConversationSummary",
        json::required("peer_id", &ConversationSummary::peer_id),
        json::required("peer_name", &ConversationSummary::peer_name),
        json::field("peer_role", &ConversationSummary::peer_role),
        json::field("peer_photo", &ConversationSummary::peer_photo),
        json::field("last_message", &ConversationSummary::last_message),
        json::field("last_ts", &ConversationSummary::last_ts),
        json::field("unread_count", &ConversationSummary::unread_count));
}

}
