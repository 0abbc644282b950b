/*
 * Turns the outcome of an HTTP exchange into a value, a file or a user-facing failure text, and
 * posts the matching events. Failures are checked in a fixed order: no reply at all, then the
 * status, then the body, since there is no status to read without a reply. The coroutines build a
 * request, await it through send and hand the outcome to these checks. Those that post events hold
 * the EventSink by reference while suspended, so it must outlive them.
 */
#include "net/rest_helpers.h"

#include "net/http_async.h"

#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace net {

namespace asio = boost::asio;

std::string unreachable_text(HttpError const& error)
{
    return "Could not reach the server: " + error.message;
}

std::string reply_text(HttpResponse const& response)
{
    // A body that broke off may hold half a JSON object, so none of it is passed on to the parser.
    if (response.body_error)
        return {};
    return body_text(response.body, response.content_type);
}

std::string failure_text(HttpResponse const& response)
{
    // With status 409, the body {"error":"Name taken"} gives "Name taken"; a body that is not
    // JSON, or whose "error" is not a string, gives the status text instead.
    if (auto error = reply_error_field(reply_text(response)))
        return std::move(*error);
    return "HTTP " + status_text(response.status);
}

Fallible<void> request_ok(HttpOutcome const& sent)
{
    if (!sent)
        return util::unexpected(unreachable_text(sent.error()));
    if (is_success_status(sent->status))
        return {};
    return util::unexpected(failure_text(*sent));
}

std::optional<std::string> reply_error_field(std::string_view body)
{
    auto value = json::parse_json_value(body);
    if (!value || value->kind() != json::JsonValue::Kind::Object)
        return std::nullopt;
    auto const* error = value->find("error");
    if (!error || error->kind() != json::JsonValue::Kind::String)
        return std::nullopt;
    // Copied, because the parsed value holding the text ends with this function.
    return std::string(error->as_string());
}

std::string prefer_message(std::string text, std::string_view friendly)
{
    // Judged by the prefix alone: the status text from failure_text is replaced, while "Could not
    // reach the server: ..." and a service's error string without that prefix pass through.
    if (text.size() > 4 && text.starts_with("HTTP "))
        return std::string(friendly);
    return text;
}

std::string default_error_text(std::optional<std::string> text)
{
    if (text)
        return std::move(*text);
    return "An error occurred. Please try again.";
}

asio::awaitable<HttpOutcome> send(HttpClient& client, HttpRequest request)
{
    co_return co_await async_send(client, std::move(request), asio::use_awaitable);
}

std::optional<std::string> download_failure(HttpOutcome const& sent)
{
    if (!sent)
        return "Download failed: " + sent.error().message;
    // Unlike failure_text, this does not look into the body, so an "error" string of a refused
    // download is not shown.
    if (!is_success_status(sent->status))
        return "Download failed: HTTP " + status_text(sent->status);
    // Reached with a success status only: the headers were fine, but the body broke off or went
    // over the limit.
    if (sent->body_error)
        return *sent->body_error;
    return std::nullopt;
}

asio::awaitable<Fallible<std::string>> download_bytes(HttpClient& client, std::string url, Credentials credentials,
    std::optional<std::size_t> max_body)
{
    auto request = HttpRequest::get(std::move(url)).with_bearer(std::move(credentials));
    request.max_body_bytes = max_body;
    // A file may take as long as it keeps coming.
    request.time_limit = TimeLimit::StallsOnly;
    auto sent = co_await send(client, std::move(request));
    if (auto failed = download_failure(sent))
        co_return util::unexpected(std::move(*failed));
    co_return std::move(sent->body);
}

asio::awaitable<Fallible<void>> download_to_file(HttpClient& client, std::string url, Credentials credentials,
    std::filesystem::path path, std::optional<std::size_t> max_bytes)
{
    auto request = HttpRequest::get(std::move(url)).with_bearer(std::move(credentials)).with_save_to(std::move(path));
    request.max_body_bytes = max_bytes;
    auto sent = co_await send(client, std::move(request));
    if (auto failed = download_failure(sent))
        co_return util::unexpected(std::move(*failed));
    // Looked at only once the exchange itself succeeded, so a network or status failure is
    // reported ahead of a file error.
    if (sent->file_error)
        co_return util::unexpected("Could not save: " + *sent->file_error);
    co_return Fallible<void> {};
}

std::size_t declared_size_limit(std::int64_t declared)
{
    // The margin covers a service that counts a little differently; it is
    // far below what could fill a disk.
    constexpr std::size_t least_margin = 64 * 1024;
    // A negative size counts as 0; cast directly, it would become a huge unsigned number and lift
    // the limit.
    auto size = static_cast<std::size_t>(std::max<std::int64_t>(declared, 0));
    // The margin stays 64 KiB up to a declared 4 MiB, where size / 64 catches up: 1 MiB allows 1
    // MiB + 64 KiB, 64 MiB allows 65 MiB.
    return size + std::max(least_margin, size / 64);
}

asio::awaitable<void> download_and_save(std::optional<std::filesystem::path> path, HttpClient& client, std::string url,
    Credentials credentials, std::string label, EventSink const& events)
{
    if (!path) {
        // Where no file can be chosen, the download still shows whether it
        // would have worked.
        auto bytes = co_await download_bytes(client, std::move(url), std::move(credentials));
        // Even a good download ends in an ErrorNotice here, since nothing was saved; its bytes are
        // dropped.
        events.post(event::ErrorNotice { bytes ? std::string("Not available here") : std::move(bytes.error()) });
        co_return;
    }
    auto saved = co_await download_to_file(client, std::move(url), std::move(credentials), std::move(*path));
    if (!saved) {
        events.post(event::ErrorNotice { std::move(saved.error()) });
        co_return;
    }
    events.post(event::Notice { "Saved " + label });
}

asio::awaitable<void> reload_contacts(HttpClient& client, std::string base_url, Credentials credentials, EventSink const& events)
{
    auto url = base_url + "/contacts";
    auto contacts = co_await get_json<std::vector<records::ContactRow>>(client, std::move(url), std::move(credentials));
    // A failed reload ends here without an event.
    if (contacts)
        events.post(event::ContactList { std::move(*contacts) });
}

void request_task_list(HttpOutcome const& sent, std::optional<std::int32_t> room_id, EventSink const& events)
{
    auto list = request_json<records::TaskList>(sent);
    // The room id travels only with the error; on success the list is posted alone.
    if (list)
        events.post(event::TaskListUpdated { std::move(*list) });
    else
        events.post(event::TaskError { std::move(list.error()), room_id });
}

asio::awaitable<void> send_invite(HttpClient& client, std::string base_url, Credentials credentials, std::int32_t room_id,
    json::JsonValue body, std::string label, EventSink const& events)
{
    auto url = base_url + "/rooms/" + std::to_string(room_id) + "/invite";
    auto request = HttpRequest::make(HttpMethod::Post, std::move(url)).with_bearer(std::move(credentials)).with_json(json_body(std::move(body)));
    auto sent = co_await send(client, std::move(request));
    auto result = request_json<records::InviteResult>(sent);
    // A refusal with an "error" string shows that string; one with a bare status shows the
    // friendly text.
    if (result)
        events.post(event::InviteSent { std::move(label), room_id, result->joined, result->emailed });
    else
        events.post(event::ErrorNotice { prefer_message(std::move(result.error()), "Could not send the invite.") });
}

void post_admin_outcome(Fallible<void> const& outcome, std::string message, std::string_view section, EventSink const& events)
{
    if (outcome)
        events.post(event::AdminActionDone { std::move(message), section });
    else
        events.post(event::ErrorNotice { outcome.error() });
}

std::string json_body(json::JsonValue object)
{
    return json::to_json_text(object);
}

}
