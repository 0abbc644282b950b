#pragma once

// The requests behind the task lists of a room: the lists, their items and
// the items' comments.

#include "json/json_value.h"
#include "net/rest/context.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net::rest {

struct LoadTaskLists {
    std::int32_t room_id { 0 };
};

struct CreateTaskList {
    std::int32_t room_id { 0 };
    std::string title;
    // The first items, in order.
    std::vector<std::string> items;
};

struct RenameTaskList {
    std::int32_t list_id { 0 };
    std::string title;
};

struct DeleteTaskList {
    std::int32_t room_id { 0 };
    std::int32_t list_id { 0 };
};

struct AddTaskItem {
    std::int32_t list_id { 0 };
    std::string text;
};

struct UpdateTaskItem {
    std::int32_t item_id { 0 };
    // The object of the changed item fields, built by the caller and sent
    // as it is.
    json::JsonValue patch;
};

struct DeleteTaskItem {
    std::int32_t item_id { 0 };
};

struct LoadTaskComments {
    std::int32_t item_id { 0 };
};

struct AddTaskComment {
    std::int32_t item_id { 0 };
    std::string body;
};

struct DeleteTaskComment {
    std::int32_t item_id { 0 };
    std::int32_t comment_id { 0 };
};

}

namespace net {

boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadTaskLists);
boost::asio::awaitable<void> run_kind(RestContext&, rest::CreateTaskList);
boost::asio::awaitable<void> run_kind(RestContext&, rest::RenameTaskList);
boost::asio::awaitable<void> run_kind(RestContext&, rest::DeleteTaskList);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AddTaskItem);
boost::asio::awaitable<void> run_kind(RestContext&, rest::UpdateTaskItem);
boost::asio::awaitable<void> run_kind(RestContext&, rest::DeleteTaskItem);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadTaskComments);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AddTaskComment);
boost::asio::awaitable<void> run_kind(RestContext&, rest::DeleteTaskComment);

}
