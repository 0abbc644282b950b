#pragma once

// The service's messages about the task lists of rooms. Every kind starts
// with the room whose lists the event concerns, and every field is required.

#include "records/message_entry.h"
#include "records/task.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace protocol::server {

// A task list was posted; `entry` is the room message that shows it, whose
// task_list_id names the list.
struct TaskListPosted {
    static constexpr std::string_view tag = "TaskListPosted";
    std::int32_t room_id { 0 };
    records::ChatEntry entry;
    friend bool operator==(TaskListPosted const&, TaskListPosted const&) = default;
};

// The complete new state of a list; it replaces the list with the same id.
struct TaskListChanged {
    static constexpr std::string_view tag = "TaskListChanged";
    std::int32_t room_id { 0 };
    records::TaskList list;
    friend bool operator==(TaskListChanged const&, TaskListChanged const&) = default;
};

struct TaskListDeleted {
    static constexpr std::string_view tag = "TaskListDeleted";
    std::int32_t room_id { 0 };
    std::int32_t list_id { 0 };
    friend bool operator==(TaskListDeleted const&, TaskListDeleted const&) = default;
};

struct TaskCommentAdded {
    static constexpr std::string_view tag = "TaskCommentAdded";
    std::int32_t room_id { 0 };
    records::TaskComment comment;
    friend bool operator==(TaskCommentAdded const&, TaskCommentAdded const&) = default;
};

struct TaskCommentDeleted {
    static constexpr std::string_view tag = "TaskCommentDeleted";
    std::int32_t room_id { 0 };
    std::int32_t item_id { 0 };
    std::int32_t comment_id { 0 };
    friend bool operator==(TaskCommentDeleted const&, TaskCommentDeleted const&) = default;
};

// A short notice about task activity, written for the user.
struct TaskNotice {
    static constexpr std::string_view tag = "TaskNotice";
    std::int32_t room_id { 0 };
    std::string body;
    friend bool operator==(TaskNotice const&, TaskNotice const&) = default;
};

}
