#pragma once

// The task records of a room: a list, its tasks and the discussion of a task.
// States and kinds are kept as the service sent them; the consumers compare
// them with "open", "done", "blocked" and "comment".

#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct TaskItem;
struct TaskList;
struct TaskComment;
}

namespace json {

template<>
struct Codec<records::TaskItem> : records::BothPaths<records::TaskItem> { };
template<>
struct Codec<records::TaskList> : records::BothPaths<records::TaskList> { };
template<>
struct Codec<records::TaskComment> : records::BothPaths<records::TaskComment> { };

}

namespace records {

struct TaskItem {
    std::int32_t id { 0 };
    std::int32_t list_id { 0 };
    std::string text;
    std::string status;
    std::optional<std::string> assignee_id;
    std::optional<std::string> assignee_name;
    std::int32_t position { 0 };
    std::string updated_at;
    std::optional<std::string> updated_by_name;
    std::int64_t comment_count { 0 };
    // The reason given when the task was marked blocked.
    std::optional<std::string> note;

    static Result<TaskItem> from_json_text(std::string_view text) { return json::read_text<TaskItem>(text); }
    static Result<TaskItem> from_json_value(json::Value value) { return json::from_value<TaskItem>(std::move(value)); }

    friend bool operator==(TaskItem const&, TaskItem const&) = default;
};

constexpr auto json_fields(json::Tag<TaskItem>)
{
    return json::record("TaskItem",
        json::required("id", &TaskItem::id),
        json::required("list_id", &TaskItem::list_id),
        json::required("text", &TaskItem::text),
        json::required("status", &TaskItem::status),
        json::field("assignee_id", &TaskItem::assignee_id),
        json::field("assignee_name", &TaskItem::assignee_name),
        json::field("position", &TaskItem::position),
        json::field("updated_at", &TaskItem::updated_at),
        json::field("updated_by_name", &TaskItem::updated_by_name),
        json::field("comment_count", &TaskItem::comment_count),
        json::field("note", &TaskItem::note));
}

struct TaskList {
    std::int32_t id { 0 };
    std::int32_t room_id { 0 };
    std::string title;
    std::optional<std::string> created_by;
    std::optional<std::string> created_by_name;
    std::string created_at;
    std::vector<TaskItem> items;

    static Result<TaskList> from_json_text(std::string_view text) { return json::read_text<TaskList>(text); }
    static Result<TaskList> from_json_value(json::Value value) { return json::from_value<TaskList>(std::move(value)); }

    friend bool operator==(TaskList const&, TaskList const&) = default;
};

constexpr auto json_fields(json::Tag<TaskList>)
{
    return json::record("TaskList",
        json::required("id", &TaskList::id),
        json::required("room_id", &TaskList::room_id),
        json::required("title", &TaskList::title),
        json::field("created_by", &TaskList::created_by),
        json::field("created_by_name", &TaskList::created_by_name),
        json::field("created_at", &TaskList::created_at),
        json::field("items", &TaskList::items));
}

// A written comment (`kind` "comment") or the record of a status change
// (`kind` "open", "done" or "blocked", possibly with an empty body).
struct TaskComment {
    std::int32_t id { 0 };
    std::int32_t item_id { 0 };
    std::optional<std::string> user_id;
    std::optional<std::string> user_name;
    std::string body;
    std::string kind;
    std::string created_at;

    static Result<TaskComment> from_json_text(std::string_view text) { return json::read_text<TaskComment>(text); }
    static Result<TaskComment> from_json_value(json::Value value) { return json::from_value<TaskComment>(std::move(value)); }

    friend bool operator==(TaskComment const&, TaskComment const&) = default;
};

constexpr auto json_fields(json::Tag<TaskComment>)
{
    return json::record("TaskComment",
        json::required("id", &TaskComment::id),
        json::required("item_id", &TaskComment::item_id),
        json::field("user_id", &TaskComment::user_id),
        json::field("user_name", &TaskComment::user_name),
        json::field("body", &TaskComment::body),
        json::required("kind", &TaskComment::kind),
        json::field("created_at", &TaskComment::created_at));
}

}
