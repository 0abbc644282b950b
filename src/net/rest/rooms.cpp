/*
 * Carries out the room and history requests as coroutines, each of which sends its call and
 * reports by posting events; nothing is returned to the caller. Plain loads pass get_or_notify a
 * URL and a function that builds the event from the decoded answer. Loads that treat failure in
 * their own way use get_authorised and decide here. Creating, leaving and renaming a room fetch
 * the room list again after success, under the number the request carried. Requests are taken by
 * value, so they live in the coroutine across each wait, while the context is a reference and must
 * outlive it.
 */
#include "net/rest/rooms.h"

#include "log/log.h"
#include "net/rest/authorised.h"
#include "net/rest_helpers.h"
#include "net/url.h"

#include <fmt/format.h>

namespace net {

namespace asio = boost::asio;

namespace {

using RoomInfos = std::vector<records::RoomInfo>;

// The tail brings its own slash: room 7 with "/pins" gives "/rooms/7/pins".
std::string room_path(std::int32_t room_id, std::string_view tail)
{
    return fmt::format("/rooms/{}{}", room_id, tail);
}

// After a change the room list is fetched again; when that fails the App
// keeps its list, so the failure is dropped.
asio::awaitable<void> reload_rooms(RestContext& context, std::uint64_t asked)
{
    auto url = context.url("/rooms");
    auto rooms = co_await get_authorised<RoomInfos>(context, std::move(url));
    if (rooms)
        context.events.post(event::RoomList { std::move(*rooms), asked });
}

// Shared by room and private history, so both page by the same two names. An absent value is
// passed on as absent, not as an empty text.
QueryPairs page_query(std::optional<std::string> const& before, std::optional<std::string> const& before_ts)
{
    return { { "before", before }, { "before_ts", before_ts } };
}

}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadRooms request)
{
    auto url = context.url("/rooms");
    // The number is captured by value because the event is built only once the answer has come.
    auto make = [asked = request.asked](RoomInfos rooms) { return event::RoomList { std::move(rooms), asked }; };
    co_await get_or_notify<RoomInfos>(context, std::move(url), std::move(make));
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadRoomMembers request)
{
    auto url = context.url(room_path(request.room_id, "/members"));
    // The answer decodes to a bare list of members, so the room's id travels in the function to
    // tell the receiver which room they belong to. Pins and shared files do the same.
    auto make = [room_id = request.room_id](std::vector<records::MemberInfo> members) { return event::RoomMembers { room_id, std::move(members) }; };
    co_await get_or_notify<std::vector<records::MemberInfo>>(context, std::move(url), std::move(make));
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadPins request)
{
    auto url = context.url(room_path(request.room_id, "/pins"));
    auto make = [room_id = request.room_id](std::vector<records::ChatEntry> entries) { return event::Pins { room_id, std::move(entries) }; };
    co_await get_or_notify<std::vector<records::ChatEntry>>(context, std::move(url), std::move(make));
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadRoomFiles request)
{
    auto url = context.url(room_path(request.room_id, "/files"));
    auto make = [room_id = request.room_id](std::vector<records::RoomFile> files) { return event::RoomFiles { room_id, std::move(files) }; };
    co_await get_or_notify<std::vector<records::RoomFile>>(context, std::move(url), std::move(make));
}

asio::awaitable<void> run_kind(RestContext& context, rest::SearchRoomHistory request)
{
    // The URL has to be built first: the next statement moves the query out of the request.
    auto url = with_query(context.url(room_path(request.room_id, "/history-search")), { { "q", request.query } });
    // Mutable so that the query can be moved on into the event, which makes this function good for
    // a single call.
    auto make = [room_id = request.room_id, query = std::move(request.query)](std::vector<records::ChatEntry> entries) mutable {
        return event::HistorySearchResults { room_id, std::move(query), std::move(entries) };
    };
    co_await get_or_notify<std::vector<records::ChatEntry>>(context, std::move(url), std::move(make));
}

asio::awaitable<void> run_kind(RestContext& context, rest::SearchRooms request)
{
    // A failed search leaves the previous results standing: no event.
    auto url = with_query(context.url("/rooms/search"), { { "q", request.query } });
    auto rooms = co_await get_authorised<RoomInfos>(context, std::move(url));
    // The query goes back with the results, so the receiver can tell which search they answer.
    if (rooms)
        context.events.post(event::RoomSearchResults { std::move(request.query), std::move(*rooms) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::CreateRoom request)
{
    // The password key is present either way; without a password it holds a default JsonValue, not
    // an empty text.
    auto body = json::JsonValue::object({
        { "name", request.name },
        { "is_private", request.is_private },
        { "password", request.password ? json::JsonValue(*request.password) : json::JsonValue() },
        { "max_capacity", request.max_capacity },
    });
    auto post = authorised_json(context, HttpMethod::Post, "/create-room", std::move(body));
    auto sent = co_await send(*context.client, std::move(post));
    auto created = request_json<records::Created>(sent);
    // A failure ends the request here, so neither the notice, the reload nor RoomCreated follows.
    if (!created) {
        context.events.post(event::ErrorNotice { prefer_message(std::move(created.error()), "Failed to create room.") });
        co_return;
    }
    context.events.post(event::Notice { "Created " + request.name });
    // Waits for the reload before posting RoomCreated, so that a list fetched successfully is
    // posted ahead of the new room's id. If the reload fails, RoomCreated is still posted.
    co_await reload_rooms(context, request.asked);
    context.events.post(event::RoomCreated { created->id });
}

// The address serves twice, in the body and as the label of the invitation; the body is built
// first because the address is then moved away. The outcome is left to send_invite, which gets the
// event sink for it.
asio::awaitable<void> run_kind(RestContext& context, rest::InviteByEmail request)
{
    auto body = json::JsonValue::object({ { "email", request.email } });
    auto credentials = context.credentials();
    auto base_url = context.base_url;
    co_await send_invite(*context.client, std::move(base_url), std::move(credentials), request.room_id, std::move(body),
        std::move(request.email), context.events);
}

// Differs from the invitation by email only in the body's key and in the label, which is the name
// with "@" in front.
asio::awaitable<void> run_kind(RestContext& context, rest::InviteByUsername request)
{
    auto body = json::JsonValue::object({ { "username", request.username } });
    auto label = "@" + request.username;
    auto credentials = context.credentials();
    auto base_url = context.base_url;
    co_await send_invite(*context.client, std::move(base_url), std::move(credentials), request.room_id, std::move(body),
        std::move(label), context.events);
}

asio::awaitable<void> run_kind(RestContext& context, rest::LeaveRoom request)
{
    auto post = authorised(context, HttpMethod::Post, room_path(request.room_id, "/leave"));
    auto sent = co_await send(*context.client, std::move(post));
    if (auto left = request_ok(sent); !left) {
        context.events.post(event::ErrorNotice { prefer_message(left.error(), "Could not leave the room. Please try again.") });
        co_return;
    }
    // Posted before the reload, so the user hears of the success even when the list cannot be
    // fetched.
    context.events.post(event::Notice { "You left the room." });
    co_await reload_rooms(context, request.asked);
}

// Success brings no notice of its own; the new name arrives with the reloaded list.
asio::awaitable<void> run_kind(RestContext& context, rest::RenameRoom request)
{
    auto body = json::JsonValue::object({ { "name", request.name } });
    auto put = authorised_json(context, HttpMethod::Put, room_path(request.room_id, "/name"), std::move(body));
    auto sent = co_await send(*context.client, std::move(put));
    if (auto renamed = request_ok(sent); !renamed) {
        context.events.post(event::ErrorNotice { prefer_message(renamed.error(), "Could not rename the room.") });
        co_return;
    }
    co_await reload_rooms(context, request.asked);
}

// Only a failure posts an event here, and the room list is not fetched again, unlike after leaving
// or renaming.
asio::awaitable<void> run_kind(RestContext& context, rest::ClearRoomHistory request)
{
    auto del = authorised(context, HttpMethod::Delete, room_path(request.room_id, "/history"));
    auto sent = co_await send(*context.client, std::move(del));
    if (auto cleared = request_ok(sent); !cleared)
        context.events.post(event::ErrorNotice { prefer_message(cleared.error(), "Could not clear the history.") });
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadOlderRoomHistory request)
{
    // Both cursors come from the request as they stand; nothing here checks that they belong to
    // the same message.
    auto url = with_query(context.url(room_path(request.room_id, "/history")), page_query(request.before, request.before_ts));
    auto page = co_await get_authorised<records::RoomPage>(context, std::move(url));
    if (page) {
        context.events.post(event::OlderRoomHistory { request.room_id, std::move(*page) });
        co_return;
    }
    // The App waits for an answer to clear its loading mark, so a failure
    // still posts one.
    logging::logger(logging::net).warn("older room history: {}", page.error());
    context.events.post(event::OlderHistoryFailed {});
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadOlderPrivateHistory request)
{
    // The key is encoded as one path segment: a guest's name may hold a
    // slash or a question mark, which must not change the path.
    auto path = fmt::format("/pm/{}/history", encode_path_segment(request.peer_id));
    auto url = with_query(context.url(path), page_query(request.before, request.before_ts));
    auto page = co_await get_authorised<records::PmPage>(context, std::move(url));
    if (page) {
        // The event carries the plain key, not the encoded one from the path, so it matches the
        // key the App asked with. It can be moved now because the path is already built.
        context.events.post(event::OlderPrivateHistory { std::move(request.peer_id), std::move(*page) });
        co_return;
    }
    logging::logger(logging::net).warn("older private history: {}", page.error());
    // The same event as for rooms. It names no conversation and gives no reason; the reason goes
    // only to the log.
    context.events.post(event::OlderHistoryFailed {});
}

}
