/*
 * Carries out the requests about task lists, their items and the comments on items, and reports
 * each outcome as an event. Changes that the service answers with the whole list share
 * change_list, which passes the answer and, where given, the room to request_task_list. Deleting a
 * list and the comment requests read their answers themselves. The two loads post their usual
 * event even on failure, because a waiting view would otherwise never be released.
 */
#include "net/rest/tasks.h"

#include "log/log.h"
#include "net/rest/authorised.h"
#include "net/rest_helpers.h"

#include <fmt/format.h>

namespace net {

namespace asio = boost::asio;

namespace {

// The changes of a list are answered with the whole changed list.
asio::awaitable<void> change_list(RestContext& context, HttpRequest request, std::optional<std::int32_t> room_id)
{
    // The room only serves the report; the request is already complete when it arrives here.
    // Whatever comes of it reaches the App through the event sink, so callers have nothing to
    // test.
    auto sent = co_await send(*context.client, std::move(request));
    request_task_list(sent, room_id, context.events);
}

}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadTaskLists request)
{
    auto url = context.url(fmt::format("/rooms/{}/tasks", request.room_id));
    auto lists = co_await get_authorised<std::vector<records::TaskList>>(context, std::move(url));
    // The third field tells a failed load from a room without lists: both carry an empty vector,
    // but only the failure sets it to true.
    if (lists) {
        context.events.post(event::TaskLists { request.room_id, std::move(*lists) });
    } else {
        logging::logger(logging::net).warn("task lists of room {}: {}", request.room_id, lists.error());
        // Whoever waits for the lists stops waiting.
        context.events.post(event::TaskLists { request.room_id, {}, true });
    }
}

asio::awaitable<void> run_kind(RestContext& context, rest::CreateTaskList request)
{
    // The items keep their order and are moved out of the request, which is this coroutine's own
    // copy. Without items the body holds an empty array.
    json::JsonValue::Array items;
    for (auto& text : request.items)
        items.emplace_back(std::move(text));
    auto body = json::JsonValue::object({ { "title", request.title }, { "items", json::JsonValue::array(std::move(items)) } });
    auto post = authorised_json(context, HttpMethod::Post, fmt::format("/rooms/{}/tasks", request.room_id), std::move(body));
    // The room is known here, so a failure can name it.
    std::optional<std::int32_t> room_id = request.room_id;
    co_await change_list(context, std::move(post), room_id);
}

// The path names only the list, so change_list gets no room and a failure is reported without one.
// Adding, changing and deleting an item work the same way.
asio::awaitable<void> run_kind(RestContext& context, rest::RenameTaskList request)
{
    auto body = json::JsonValue::object({ { "title", request.title } });
    auto patch = authorised_json(context, HttpMethod::Patch, fmt::format("/tasks/{}", request.list_id), std::move(body));
    std::optional<std::int32_t> no_room;
    co_await change_list(context, std::move(patch), no_room);
}

// Does not use change_list, as no list is left to decode: success is all that is read from the
// answer. Both events take their ids from the request, so here a failure can name its room.
asio::awaitable<void> run_kind(RestContext& context, rest::DeleteTaskList request)
{
    auto del = authorised(context, HttpMethod::Delete, fmt::format("/tasks/{}", request.list_id));
    auto sent = co_await send(*context.client, std::move(del));
    auto deleted = request_ok(sent);
    if (deleted)
        context.events.post(event::TaskListDeleted { request.room_id, request.list_id });
    else
        context.events.post(event::TaskError { deleted.error(), request.room_id });
}

asio::awaitable<void> run_kind(RestContext& context, rest::AddTaskItem request)
{
    auto body = json::JsonValue::object({ { "text", request.text } });
    auto post = authorised_json(context, HttpMethod::Post, fmt::format("/tasks/{}/items", request.list_id), std::move(body));
    std::optional<std::int32_t> no_room;
    co_await change_list(context, std::move(post), no_room);
}

// The body is the request's own patch, sent as it stands, so whoever builds the request settles
// which fields change.
asio::awaitable<void> run_kind(RestContext& context, rest::UpdateTaskItem request)
{
    auto patch = authorised_json(context, HttpMethod::Patch, fmt::format("/task-items/{}", request.item_id), std::move(request.patch));
    std::optional<std::int32_t> no_room;
    co_await change_list(context, std::move(patch), no_room);
}

// Unlike deleting a whole list, this leaves a list behind, and the answer is read as that changed
// list.
asio::awaitable<void> run_kind(RestContext& context, rest::DeleteTaskItem request)
{
    auto del = authorised(context, HttpMethod::Delete, fmt::format("/task-items/{}", request.item_id));
    std::optional<std::int32_t> no_room;
    co_await change_list(context, std::move(del), no_room);
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadTaskComments request)
{
    auto url = context.url(fmt::format("/task-items/{}/comments", request.item_id));
    auto comments = co_await get_authorised<std::vector<records::TaskComment>>(context, std::move(url));
    // Stays empty when the load fails, so one event is posted on either path. The event does not
    // tell a failure from an item without comments; only the log does.
    std::vector<records::TaskComment> answer;
    if (comments)
        answer = std::move(*comments);
    else
        // The item's panel waits for comments, so it gets an empty list.
        logging::logger(logging::net).warn("comments of task {}: {}", request.item_id, comments.error());
    context.events.post(event::TaskComments { request.item_id, std::move(answer) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::AddTaskComment request)
{
    auto body = json::JsonValue::object({ { "body", request.body } });
    auto post = authorised_json(context, HttpMethod::Post, fmt::format("/task-items/{}/comments", request.item_id), std::move(body));
    auto sent = co_await send(*context.client, std::move(post));
    // The event carries the comment as the service returned it, not the text that was sent.
    auto comment = request_json<records::TaskComment>(sent);
    if (comment)
        context.events.post(event::TaskCommentAdded { std::move(*comment) });
    else
        context.events.post(event::TaskError { std::move(comment.error()), std::nullopt });
}

asio::awaitable<void> run_kind(RestContext& context, rest::DeleteTaskComment request)
{
    auto del = authorised(context, HttpMethod::Delete, fmt::format("/task-comments/{}", request.comment_id));
    auto sent = co_await send(*context.client, std::move(del));
    // Any JSON value will do as the answer, and its content is not used. The event takes both ids
    // from the request: the comment's to remove it, the item's to find where it was shown.
    auto answer = request_json<json::JsonValue>(sent);
    if (answer)
        context.events.post(event::TaskCommentDeleted { request.item_id, request.comment_id });
    else
        context.events.post(event::TaskError { std::move(answer.error()), std::nullopt });
}

}
