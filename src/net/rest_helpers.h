#pragma once

// The shared shapes of every REST result and their user-facing failure texts:
// a JSON reply read as a record, a reply whose status alone matters, and a
// body kept as bytes or written to a file. Failures are texts fit for the
// status line; no helper retries, logs or throws.

#include "json/json.h"
#include "net/event_sink.h"
#include "net/http_client.h"
#include "net/http_status.h"
#include "records/list.h"

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace net {

template<typename T>
using Fallible = util::Expected<T, std::string>;

// How a reply body is read as T: records and record lists with the records'
// readers, JSON values with the JSON reader itself.
template<typename T>
struct ReplyReader {
    static util::Expected<T, json::Error> read(std::string_view text) { return json::read_text<T>(text); }
};

template<typename R>
requires records::has_list_reply<R>
struct ReplyReader<std::vector<R>> {
    static util::Expected<std::vector<R>, json::Error> read(std::string_view text) { return records::list_from_json_text<R>(text); }
};

template<>
struct ReplyReader<json::JsonValue> {
    static util::Expected<json::JsonValue, json::Error> read(std::string_view text) { return json::parse_json_value(text); }
};

std::string unreachable_text(HttpError const&);

// The body as text (see body_text); a body that broke off counts as empty.
std::string reply_text(HttpResponse const&);

// The failure text of a reply with a status outside 200..299: its "error"
// string when it has one, else "HTTP {status} {reason}".
std::string failure_text(HttpResponse const&);

template<typename T>
Fallible<T> request_json(HttpOutcome const& sent)
{
    if (!sent)
        return util::unexpected(unreachable_text(sent.error()));
    if (!is_success_status(sent->status))
        return util::unexpected(failure_text(*sent));
    if (sent->body_over_limit)
        return util::unexpected(*sent->body_error);
    auto value = ReplyReader<T>::read(reply_text(*sent));
    if (!value)
        return util::unexpected("Unexpected reply: " + value.error().message);
    return std::move(*value);
}

Fallible<void> request_ok(HttpOutcome const& sent);

// The JSON string member "error" of a body, when it is an object with one.
std::optional<std::string> reply_error_field(std::string_view body);

// The friendly text in place of a bare status text ("HTTP ..."), else the
// text unchanged.
std::string prefer_message(std::string text, std::string_view friendly);

std::string default_error_text(std::optional<std::string> text);

inline std::optional<std::string> owned_text(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

// Awaits one exchange on the run time.
//
// A rule for every coroutine of this module: the arguments of a co_await
// expression are named values (std::move(x)), never temporaries with a
// destructor. g++ 12 destroys such temporaries twice.
boost::asio::awaitable<HttpOutcome> send(HttpClient&, HttpRequest);

template<typename T>
boost::asio::awaitable<Fallible<T>> get_json(HttpClient& client, std::string url, Credentials credentials)
{
    auto request = HttpRequest::get(std::move(url)).with_bearer(std::move(credentials));
    auto sent = co_await send(client, std::move(request));
    co_return request_json<T>(sent);
}

// The failure text of a download: unreachable, refused or broken off.
std::optional<std::string> download_failure(HttpOutcome const&);

// A body larger than `max_body` (the client's default without one) fails
// with the HTTP client's "too large" text. Downloads are limited by stalls,
// not by how long they take.
boost::asio::awaitable<Fallible<std::string>> download_bytes(HttpClient&, std::string url, Credentials,
    std::optional<std::size_t> max_body = std::nullopt);

// Streams the body into the file, which is replaced only by a complete
// body; a failure to write it is "Could not save: {reason}". A body longer
// than max_bytes (the client's file ceiling without one) is stopped and
// saves nothing.
boost::asio::awaitable<Fallible<void>> download_to_file(HttpClient&, std::string url, Credentials, std::filesystem::path,
    std::optional<std::size_t> max_bytes = std::nullopt);

// The most a download of a file the service declared as `declared` bytes
// may bring: the declared size and a small margin.
std::size_t declared_size_limit(std::int64_t declared);

boost::asio::awaitable<void> download_and_save(std::optional<std::filesystem::path> path, HttpClient&, std::string url,
    Credentials, std::string label, EventSink const&);

boost::asio::awaitable<void> reload_contacts(HttpClient&, std::string base_url, Credentials, EventSink const&);

void request_task_list(HttpOutcome const& sent, std::optional<std::int32_t> room_id, EventSink const&);

boost::asio::awaitable<void> send_invite(HttpClient&, std::string base_url, Credentials, std::int32_t room_id,
    json::JsonValue body, std::string label, EventSink const&);

void post_admin_outcome(Fallible<void> const& outcome, std::string message, std::string_view section, EventSink const&);

// A JSON request body: one object, keys in ascending byte order.
std::string json_body(json::JsonValue object);

}
