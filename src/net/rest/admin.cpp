#include "net/rest/admin.h"

#include "net/rest/authorised.h"
#include "net/rest_helpers.h"

#include <fmt/format.h>

namespace net {

namespace asio = boost::asio;

namespace {

// Runs one admin action and reports it; `friendly` replaces a bare status
// text where the action has a sentence of its own.
asio::awaitable<void> admin_action(RestContext& context, HttpRequest request, std::optional<std::string_view> friendly,
    std::string message, std::string_view section)
{
    auto sent = co_await send(*context.client, std::move(request));
    auto outcome = request_ok(sent);
    if (!outcome && friendly)
        outcome = util::unexpected(prefer_message(std::move(outcome.error()), *friendly));
    post_admin_outcome(outcome, std::move(message), section, context.events);
}

}

std::string_view section_name(rest::AdminSection section)
{
    switch (section) {
    case rest::AdminSection::Rooms: return "rooms";
    case rest::AdminSection::Users: return "users";
    case rest::AdminSection::ActiveUsers: return "active-users";
    }
    return "rooms";
}

std::optional<rest::AdminSection> section_named(std::string_view name)
{
    for (auto section : { rest::AdminSection::Rooms, rest::AdminSection::Users, rest::AdminSection::ActiveUsers }) {
        if (section_name(section) == name)
            return section;
    }
    return std::nullopt;
}

asio::awaitable<void> run_kind(RestContext& context, rest::AdminLoadList request)
{
    auto section = section_name(request.section);
    auto url = context.url(fmt::format("/admin/{}", section));
    auto rows = co_await get_authorised<std::vector<json::JsonValue>>(context, std::move(url));
    if (rows)
        context.events.post(event::AdminList { section, std::move(*rows) });
    else
        context.events.post(event::ErrorNotice { "Failed to load: " + rows.error() });
}

asio::awaitable<void> run_kind(RestContext& context, rest::AdminDeleteRoom request)
{
    auto del = authorised(context, HttpMethod::Delete, fmt::format("/admin/rooms/{}", request.room_id));
    std::optional<std::string_view> friendly = "Failed to delete room.";
    std::string message = "Room deleted";
    co_await admin_action(context, std::move(del), friendly, std::move(message), "rooms");
}

asio::awaitable<void> run_kind(RestContext& context, rest::AdminDeleteUser request)
{
    // This one shows the helper's text as it is, a bare status included.
    auto del = authorised(context, HttpMethod::Delete, fmt::format("/admin/users/{}", request.user_id));
    std::optional<std::string_view> as_it_is;
    std::string message = "Account deleted";
    co_await admin_action(context, std::move(del), as_it_is, std::move(message), "users");
}

asio::awaitable<void> run_kind(RestContext& context, rest::AdminExportUser request)
{
    auto label = fmt::format("moravine-data-{}.json", request.user_id);
    std::optional<std::filesystem::path> path = std::move(request.path);
    auto url = context.url(fmt::format("/admin/users/{}/export", request.user_id));
    auto credentials = context.credentials();
    co_await download_and_save(std::move(path), *context.client, std::move(url), std::move(credentials), std::move(label), context.events);
}

asio::awaitable<void> run_kind(RestContext& context, rest::AdminSetRole request)
{
    auto body = json::JsonValue::object({ { "user_id", request.user_id }, { "role", request.role } });
    auto post = authorised_json(context, HttpMethod::Post, "/admin/set-role", std::move(body));
    std::optional<std::string_view> friendly = "Failed to change role.";
    std::string message = "Role updated.";
    co_await admin_action(context, std::move(post), friendly, std::move(message), "users");
}

asio::awaitable<void> run_kind(RestContext& context, rest::AdminKick request)
{
    auto body = json::JsonValue::object({ { "room_id", request.room_id }, { "user_id", request.user_id } });
    auto post = authorised_json(context, HttpMethod::Post, "/admin/kick", std::move(body));
    std::optional<std::string_view> friendly = "Kick failed.";
    std::string message = "Removed from the room for a day";
    co_await admin_action(context, std::move(post), friendly, std::move(message), "active-users");
}

}
