#include "net/rest/contacts.h"

#include "log/log.h"
#include "net/rest/authorised.h"
#include "net/rest_helpers.h"
#include "net/url.h"

#include <fmt/format.h>

#include <array>

namespace net {

namespace asio = boost::asio;

namespace {

constexpr std::string_view contacts_failed = "Could not update contacts.";

using Hits = std::vector<records::UserSearchHit>;

std::string contact_path(std::int32_t contact_id, std::string_view tail)
{
    return fmt::format("/contacts/{}{}", contact_id, tail);
}

// Every contact change ends with a fresh contact list, also after a failure,
// so that the App's list follows the service.
asio::awaitable<void> reload(RestContext& context)
{
    auto base_url = context.base_url;
    auto credentials = context.credentials();
    co_await reload_contacts(*context.client, std::move(base_url), std::move(credentials), context.events);
}

// How a contact request went, worded with `who` ("@name" or the display name).
asio::awaitable<void> request_contact(RestContext& context, json::JsonValue body, std::string who)
{
    auto post = authorised_json(context, HttpMethod::Post, "/contacts/request", std::move(body));
    auto sent = co_await send(*context.client, std::move(post));
    auto outcome = request_json<records::Outcome>(sent);
    if (!outcome)
        context.events.post(event::ErrorNotice { prefer_message(std::move(outcome.error()), contacts_failed) });
    else if (outcome->status == "accepted")
        context.events.post(event::Notice { fmt::format("{} is in your contacts now.", who) });
    else
        context.events.post(event::Notice { fmt::format("Request sent to {}.", who) });
    co_await reload(context);
}

asio::awaitable<Fallible<void>> change_contact(RestContext& context, HttpRequest request)
{
    auto sent = co_await send(*context.client, std::move(request));
    auto changed = request_ok(sent);
    if (!changed)
        context.events.post(event::ErrorNotice { prefer_message(changed.error(), contacts_failed) });
    co_return changed;
}

asio::awaitable<Fallible<Hits>> search_users(RestContext& context, std::string const& query)
{
    auto url = with_query(context.url("/users/search"), { { "q", query } });
    co_return co_await get_authorised<Hits>(context, std::move(url));
}

// The code point at `at` in UTF-8, and its length; a byte that starts no
// valid sequence counts as itself.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    auto lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size())
        return { lead, 1 };
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return { lead, 1 };
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    return { value, length };
}

bool is_white_space(char32_t c)
{
    // The code points with the Unicode property White_Space.
    static constexpr std::array<char32_t, 9> singles { 0x20, 0x85, 0xA0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 };
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A))
        return true;
    for (auto single : singles)
        if (c == single)
            return true;
    return false;
}

}

bool is_blank(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        auto [c, length] = decode_at(text, at);
        if (!is_white_space(c))
            return false;
        at += length;
    }
    return true;
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadEmojiData)
{
    auto url = context.url("/emoji/data.json");
    auto data = co_await get_authorised<records::EmojiData>(context, std::move(url));
    if (data)
        context.events.post(event::EmojiData { std::move(*data) });
    else
        logging::logger(logging::net).warn("emoji data: {}", data.error());
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadContacts)
{
    auto url = context.url("/contacts");
    auto make = [](std::vector<records::ContactRow> contacts) { return event::ContactList { std::move(contacts) }; };
    co_await get_or_notify<std::vector<records::ContactRow>>(context, std::move(url), std::move(make));
}

asio::awaitable<void> run_kind(RestContext& context, rest::RequestContactByUsername request)
{
    auto body = json::JsonValue::object({ { "username", request.username } });
    auto who = "@" + request.username;
    co_await request_contact(context, std::move(body), std::move(who));
}

asio::awaitable<void> run_kind(RestContext& context, rest::RequestContactById request)
{
    auto body = json::JsonValue::object({ { "user_id", request.user_id } });
    co_await request_contact(context, std::move(body), std::move(request.name));
}

asio::awaitable<void> run_kind(RestContext& context, rest::AcceptContact request)
{
    auto post = authorised(context, HttpMethod::Post, contact_path(request.contact_id, "/accept"));
    co_await change_contact(context, std::move(post));
    co_await reload(context);
}

asio::awaitable<void> run_kind(RestContext& context, rest::RemoveContact request)
{
    auto del = authorised(context, HttpMethod::Delete, contact_path(request.contact_id, ""));
    co_await change_contact(context, std::move(del));
    co_await reload(context);
}

asio::awaitable<void> run_kind(RestContext& context, rest::SetContactNickname request)
{
    auto body = json::JsonValue::object({ { "nickname", request.nickname } });
    auto put = authorised_json(context, HttpMethod::Put, contact_path(request.contact_id, "/nickname"), std::move(body));
    auto changed = co_await change_contact(context, std::move(put));
    if (changed)
        context.events.post(event::Notice { is_blank(request.nickname) ? "Nickname cleared." : "Nickname saved \u2014 only you see it." });
    co_await reload(context);
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadIceServers)
{
    // On failure the App falls back to its own default server, so an empty
    // list is the answer.
    auto url = context.url("/calls/ice-servers");
    auto answer = co_await get_authorised<records::IceServersAnswer>(context, std::move(url));
    std::vector<records::IceServer> servers;
    if (answer)
        servers = std::move(answer->ice_servers);
    context.events.post(event::IceServers { std::move(servers) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::SearchUsers request)
{
    auto hits = co_await search_users(context, request.query);
    if (hits)
        context.events.post(event::UserSearchResults { std::move(request.query), std::move(*hits) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::SearchPeople request)
{
    auto hits = co_await search_users(context, request.query);
    if (hits)
        context.events.post(event::PeopleSearchResults { std::move(request.query), std::move(*hits) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::SearchInvitees request)
{
    auto hits = co_await search_users(context, request.query);
    if (hits)
        context.events.post(event::InviteeSearchResults { std::move(request.query), std::move(*hits) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadUser request)
{
    auto url = context.url(fmt::format("/users/{}", request.user_id));
    auto user = co_await get_authorised<records::MemberInfo>(context, std::move(url));
    if (user)
        context.events.post(event::UserProfile { std::move(*user) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadLinkPreview request)
{
    // Always answered, so that the App stops waiting for this address.
    auto url = with_query(context.url("/link-preview"), { { "url", request.url } });
    auto answer = co_await get_authorised<records::LinkPreviewAnswer>(context, std::move(url));
    std::optional<records::LinkPreview> preview;
    if (answer && answer->ok)
        preview = std::move(answer->preview);
    context.events.post(event::LinkPreview { std::move(request.url), std::move(preview) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::LoadUnread request)
{
    auto url = context.url("/unread");
    auto summary = co_await get_authorised<records::Summary>(context, std::move(url));
    if (summary)
        context.events.post(event::UnreadCounts { std::move(*summary), request.asked });
    else
        logging::logger(logging::net).warn("unread: {}", summary.error());
}

}
