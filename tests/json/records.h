#pragma once

// Small records declared the way the record types of the client declare
// theirs, so that the engine is tested through its public table API.

#include "json/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

struct Quote {
    std::string id;
    std::string sender_name;
    std::string excerpt;
    friend bool operator==(Quote const&, Quote const&) = default;
};

constexpr auto json_fields(json::Tag<Quote>)
{
    return json::record("ReplyRef",
        json::required("id", &Quote::id),
        json::required("sender_name", &Quote::sender_name),
        json::required("excerpt", &Quote::excerpt));
}

struct Attachment {
    std::int32_t id {};
    std::string filename;
    std::string mime;
    std::int64_t size {};
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    friend bool operator==(Attachment const&, Attachment const&) = default;
};

constexpr auto json_fields(json::Tag<Attachment>)
{
    return json::record("FileRef",
        json::required("id", &Attachment::id),
        json::required("filename", &Attachment::filename),
        json::required("mime", &Attachment::mime),
        json::required("size", &Attachment::size),
        json::field("width", &Attachment::width),
        json::field("height", &Attachment::height));
}

struct Mark {
    std::string emoji;
    std::vector<std::string> user_ids;
    friend bool operator==(Mark const&, Mark const&) = default;
};

constexpr auto json_fields(json::Tag<Mark>)
{
    return json::record("Reaction",
        json::required("emoji", &Mark::emoji),
        json::field("user_ids", &Mark::user_ids));
}

// A room message with every kind of field: defaulted texts before the
// required ones, nested lists of records, an optional record, booleans and
// an optional integer.
struct RoomEntry {
    std::string id;
    std::string ts;
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::string message;
    std::string msg_type;
    std::vector<Attachment> files;
    std::optional<Quote> reply_to;
    std::vector<Mark> reactions;
    bool edited {};
    bool deleted {};
    std::optional<std::int32_t> task_list_id;
    friend bool operator==(RoomEntry const&, RoomEntry const&) = default;
};

constexpr auto json_fields(json::Tag<RoomEntry>)
{
    return json::record("ChatEntry",
        json::field("id", &RoomEntry::id),
        json::field("ts", &RoomEntry::ts),
        json::required("sender_id", &RoomEntry::sender_id),
        json::required("sender_name", &RoomEntry::sender_name),
        json::field("sender_role", &RoomEntry::sender_role),
        json::required("message", &RoomEntry::message),
        json::field("msg_type", &RoomEntry::msg_type),
        json::field("files", &RoomEntry::files),
        json::field("reply_to", &RoomEntry::reply_to),
        json::field("reactions", &RoomEntry::reactions),
        json::field("edited", &RoomEntry::edited),
        json::field("deleted", &RoomEntry::deleted),
        json::field("task_list_id", &RoomEntry::task_list_id));
}

// One field of each integer width and signedness, and a text with a
// default of its own.
struct Counters {
    std::int32_t i32 {};
    std::uint32_t u32 {};
    std::int64_t i64 {};
    std::uint64_t u64 {};
    std::string theme = "system";
    friend bool operator==(Counters const&, Counters const&) = default;
};

constexpr auto json_fields(json::Tag<Counters>)
{
    return json::record("Counters",
        json::field("i32", &Counters::i32),
        json::field("u32", &Counters::u32),
        json::field("i64", &Counters::i64),
        json::field("u64", &Counters::u64),
        json::field("theme", &Counters::theme));
}

// One required integer, as the reply to creating a room.
struct Made {
    std::int32_t id {};
    friend bool operator==(Made const&, Made const&) = default;
};

constexpr auto json_fields(json::Tag<Made>)
{
    return json::record("Created", json::required("id", &Made::id));
}

// An optional field before a required one.
struct Late {
    std::optional<std::string> note;
    std::string name;
    friend bool operator==(Late const&, Late const&) = default;
};

constexpr auto json_fields(json::Tag<Late>)
{
    return json::record("Late", json::field("note", &Late::note), json::required("name", &Late::name));
}

// A call signal: texts and a field that keeps any JSON.
struct Signal {
    std::string call_id;
    std::string kind;
    json::JsonValue data;
    friend bool operator==(Signal const&, Signal const&) = default;
};

constexpr auto json_fields(json::Tag<Signal>)
{
    return json::record("variant ServerMessage::CallSignal",
        json::required("call_id", &Signal::call_id),
        json::required("kind", &Signal::kind),
        json::required("data", &Signal::data));
}

}
