#pragma once

// The two stored-message records: a message in a room and a message in a
// private conversation. They arrive in history pages, pinned messages and
// search results (REST) and inside live-session payloads, so both read paths
// exist for both.

#include "records/attachment.h"
#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct ChatEntry;
struct PmEntry;
}

namespace json {

template<>
struct Codec<records::ChatEntry> : records::BothPaths<records::ChatEntry> { };
template<>
struct Codec<records::PmEntry> : records::BothPaths<records::PmEntry> { };

}

namespace records {

// One message of a room. `msg_type` is "call" for a call record and "tasks"
// for a message that posts the task list named by `task_list_id`; any other
// text is an ordinary message. The consumers compare these texts themselves.
struct ChatEntry {
    std::string id;
    std::string ts;
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::string message;
    std::string msg_type;
    std::vector<FileRef> files;
    std::optional<ReplyRef> reply_to;
    std::vector<Reaction> reactions;
    bool edited { false };
    bool deleted { false };
    std::optional<std::int32_t> task_list_id;

    static Result<ChatEntry> from_json_text(std::string_view text) { return json::read_text<ChatEntry>(text); }
    static Result<ChatEntry> from_json_value(json::Value value) { return json::from_value<ChatEntry>(std::move(value)); }

    friend bool operator==(ChatEntry const&, ChatEntry const&) = default;
};

constexpr auto json_fields(json::Tag<ChatEntry>)
{
    return json::record("ChatEntry",
        json::field("id", &ChatEntry::id),
        json::field("ts", &ChatEntry::ts),
        json::required("sender_id", &ChatEntry::sender_id),
        json::required("sender_name", &ChatEntry::sender_name),
        json::field("sender_role", &ChatEntry::sender_role),
        json::required("message", &ChatEntry::message),
        json::field("msg_type", &ChatEntry::msg_type),
        json::field("files", &ChatEntry::files),
        json::field("reply_to", &ChatEntry::reply_to),
        json::field("reactions", &ChatEntry::reactions),
        json::field("edited", &ChatEntry::edited),
        json::field("deleted", &ChatEntry::deleted),
        json::field("task_list_id", &ChatEntry::task_list_id));
}

// One message of a private conversation. Unlike a room message its id and
// time are required, it names its receiver, and its last three fields come in
// a different order (which only the array form can see).
struct PmEntry {
    std::string id;
    std::string ts;
    std::string sender_id;
    std::string recipient_id;
    std::string sender_name;
    std::string sender_role;
    std::string message;
    std::string msg_type;
    std::vector<FileRef> files;
    std::vector<Reaction> reactions;
    std::optional<ReplyRef> reply_to;
    bool edited { false };
    bool deleted { false };

    static Result<PmEntry> from_json_text(std::string_view text) { return json::read_text<PmEntry>(text); }
    static Result<PmEntry> from_json_value(json::Value value) { return json::from_value<PmEntry>(std::move(value)); }

    friend bool operator==(PmEntry const&, PmEntry const&) = default;
};

constexpr auto json_fields(json::Tag<PmEntry>)
{
    return json::record("PmEntry",
        json::required("id", &PmEntry::id),
        json::required("ts", &PmEntry::ts),
        json::required("sender_id", &PmEntry::sender_id),
        json::required("recipient_id", &PmEntry::recipient_id),
        json::required("sender_name", &PmEntry::sender_name),
        json::field("sender_role", &PmEntry::sender_role),
        json::required("message", &PmEntry::message),
        json::field("msg_type", &PmEntry::msg_type),
        json::field("files", &PmEntry::files),
        json::field("reactions", &PmEntry::reactions),
        json::field("reply_to", &PmEntry::reply_to),
        json::field("edited", &PmEntry::edited),
        json::field("deleted", &PmEntry::deleted));
}

}
