/*
 * Carries out the account requests: the argument's type picks the run_kind overload, which builds
 * an HTTP request, awaits the reply and reports the outcome through context.events. Push
 * registration, theme and terms go through store_setting instead and end in the log at most.
 * Requests are taken by value, so their strings outlive the awaits and can be moved into the
 * closing event; the context is only referenced and must live until the coroutine ends.
 */
#include "net/rest/account.h"

#include "log/log.h"
#include "net/attachment_source.h"
#include "net/rest/authorised.h"
#include "net/rest/local_file.h"
#include "net/rest/media_type.h"
#include "net/rest/photo.h"
#include "net/rest_helpers.h"
#include "net/url.h"

#include <fmt/format.h>

namespace net {

namespace asio = boost::asio;

namespace {

// The settings kept on the account are never shown as failed: the client
// goes on with its own copy, so a failure is only logged.
asio::awaitable<Fallible<void>> store_setting(RestContext& context, HttpRequest request)
{
    auto sent = co_await send(*context.client, std::move(request));
    // Only success or the error goes back to the caller, which does the logging.
    co_return request_ok(sent);
}

// The JSON string member of a reply, when it has one.
std::optional<std::string_view> string_member(json::JsonValue const& value, std::string_view key)
{
    // A missing member and one of another type look the same to callers. The result is a view, so
    // it must be used or copied while the reply it came from is alive.
    auto const* member = value.find(key);
    if (!member || member->kind() != json::JsonValue::Kind::String)
        return std::nullopt;
    return member->as_string();
}

// The part of the photo upload: the fitted JPEG, or the file as it is when
// it does not decode.
MultipartFile photo_part(std::filesystem::path const& path, std::string bytes)
{
    // The converted picture gets a fixed name and type, since the source's no longer describe it.
    // The bytes are not moved into photo_jpeg, because the fallback below still sends them.
    if (auto jpeg = photo_jpeg(bytes))
        return { "photo", "photo.jpg", "image/jpeg", std::move(*jpeg) };
    AttachmentSource source = PathSource { path };
    return { "photo", file_name_of(source), mime_type_for_path(source), std::move(bytes) };
}

}

asio::awaitable<void> run_kind(RestContext& context, rest::SetUsername request)
{
    // The name is not moved into the body, because an empty answer falls back to it after the
    // reply.
    auto body = json::JsonValue::object({ { "username", request.username } });
    auto post = authorised_json(context, HttpMethod::Post, "/user/username", std::move(body));
    auto sent = co_await send(*context.client, std::move(post));
    auto set = request_json<records::Set>(sent);
    if (!set) {
        context.events.post(event::UsernameSetFailed { std::move(set.error()) });
        co_return;
    }
    // An empty answer means the asked-for name stands.
    context.events.post(event::UsernameSet { set->username.empty() ? std::move(request.username) : std::move(set->username) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::CheckUsername request)
{
    // The one kind that carries no token.
    auto url = with_query(context.url("/users/username-available"), { { "u", request.username } });
    auto get = HttpRequest::get(std::move(url));
    auto sent = co_await send(*context.client, std::move(get));
    auto answer = request_json<records::Avail>(sent);
    // The event carries the name asked about, so an answer can be matched to its question. A
    // failed check posts nothing.
    if (answer)
        context.events.post(event::UsernameAvailability { std::move(request.username), answer->available, std::move(answer->reason) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::RegisterPushDevice request)
{
    auto body = json::JsonValue::object({ { "token", request.token }, { "platform", request.platform } });
    auto post = authorised_json(context, HttpMethod::Post, "/push/device", std::move(body));
    auto stored = co_await store_setting(context, std::move(post));
    auto& log = logging::logger(logging::net);
    if (stored)
        log.info("push: this device is registered with the server");
    else
        log.warn("push: could not register this device: {}", stored.error());
}

asio::awaitable<void> run_kind(RestContext& context, rest::SaveTheme request)
{
    auto body = json::JsonValue::object({ { "theme", request.theme } });
    auto put = authorised_json(context, HttpMethod::Put, "/user/theme", std::move(body));
    auto stored = co_await store_setting(context, std::move(put));
    if (!stored)
        logging::logger(logging::net).warn("theme not saved to the account: {}", stored.error());
}

asio::awaitable<void> run_kind(RestContext& context, rest::AcceptTerms)
{
    // This request has no body, so it uses authorised rather than authorised_json.
    auto post = authorised(context, HttpMethod::Post, "/user/accept-terms");
    auto stored = co_await store_setting(context, std::move(post));
    if (!stored)
        logging::logger(logging::net).warn("terms acceptance not recorded: {}", stored.error());
}

asio::awaitable<void> run_kind(RestContext& context, rest::UpdateProfile request)
{
    auto body = json::JsonValue::object({
        { "name", request.name },
        { "email", request.email },
        { "username", request.username },
    });
    auto post = authorised_json(context, HttpMethod::Post, "/update-profile", std::move(body));
    auto sent = co_await send(*context.client, std::move(post));
    auto answer = request_json<json::JsonValue>(sent);
    if (!answer) {
        context.events.post(event::ProfileError { prefer_message(std::move(answer.error()), "Error saving profile.") });
        co_return;
    }
    // The server's form of the username wins; a reply without that string leaves the name that was
    // sent. Name and email are reported as sent, whatever the reply says.
    auto confirmed = owned_text(string_member(*answer, "username"));
    context.events.post(event::ProfileSaved {
        std::move(request.name),
        std::move(request.email),
        confirmed ? std::move(*confirmed) : std::move(request.username),
    });
}

// A chosen photo is read whole before it is scaled down; camera pictures
// run to a few tens of megabytes, so the cap sits above them.
constexpr std::uint64_t max_photo_source_bytes = 64u * 1024 * 1024;

// Every way out posts one event, PhotoUploaded or ProfileError. Nothing is sent unless both the
// read and the type check succeed.
asio::awaitable<void> run_kind(RestContext& context, rest::UploadProfilePhoto request)
{
    auto bytes = read_local_file(request.path, max_photo_source_bytes);
    if (!bytes) {
        context.events.post(event::ProfileError { "Could not read the picture: " + bytes.error().reason });
        co_return;
    }
    auto part = photo_part(request.path, std::move(*bytes));
    // Checked before the part is moved into the request, as the message still needs part.mime. For
    // a picture that did not decode, this type was looked up from the path.
    if (auto usable = check_media_type(part.mime); !usable) {
        context.events.post(event::ProfileError { fmt::format("{} is not a usable type: {}", part.mime, usable.error()) });
        co_return;
    }
    auto post = authorised(context, HttpMethod::Post, "/upload-profile-photo").with_multipart(std::move(part));
    auto sent = co_await send(*context.client, std::move(post));
    // A bare "too large" is worded here, like an attachment's.
    if (sent && sent->status == 413 && !reply_error_field(reply_text(*sent))) {
        context.events.post(event::ProfileError { "That picture is too large." });
        co_return;
    }
    auto answer = request_json<json::JsonValue>(sent);
    if (!answer) {
        context.events.post(event::ProfileError { prefer_message(std::move(answer.error()), "Error uploading photo.") });
        co_return;
    }
    // A success reply without a photo_url string still counts as a failure, because the event
    // would have no address to carry.
    if (auto photo_url = string_member(*answer, "photo_url"))
        context.events.post(event::PhotoUploaded { std::string(*photo_url) });
    else
        context.events.post(event::ProfileError { "Upload failed" });
}

asio::awaitable<void> run_kind(RestContext& context, rest::ExportMyData request)
{
    std::optional<std::filesystem::path> path = std::move(request.path);
    auto url = context.url("/user/me/export");
    auto credentials = context.credentials();
    std::string label = "moravine-data.json";
    // This function posts nothing itself; context.events is handed on for the outcome.
    co_await download_and_save(std::move(path), *context.client, std::move(url), std::move(credentials), std::move(label), context.events);
}

// Exactly one event leaves this function, AccountDeleted or DeleteAccountFailed.
asio::awaitable<void> run_kind(RestContext& context, rest::DeleteAccount request)
{
    auto body = json::JsonValue::object({});
    // A password wins when both are given; with neither, the empty object is sent.
    if (request.password)
        body = json::JsonValue::object({ { "password", std::move(*request.password) } });
    else if (request.confirm)
        body = json::JsonValue::object({ { "confirm", std::move(*request.confirm) } });
    auto del = authorised_json(context, HttpMethod::Delete, "/user/me", std::move(body));
    auto sent = co_await send(*context.client, std::move(del));
    if (!sent) {
        context.events.post(event::DeleteAccountFailed { default_error_text(std::nullopt) });
        co_return;
    }
    // The body of a success reply is not read; the status alone settles it.
    if (is_success_status(sent->status)) {
        context.events.post(event::AccountDeleted {});
        co_return;
    }
    // The reply names the field that was wrong; its own wording is used
    // only for other refusals.
    auto answer = json::parse_json_value(reply_text(*sent));
    // A body that does not parse becomes a default JsonValue, so the lookups below still have
    // something to search.
    auto reply = answer ? std::move(*answer) : json::JsonValue();
    // field views a string inside reply, so reply must stay unmoved through the comparisons. An
    // absent field equals neither name and falls to the last branch.
    auto field = string_member(reply, "field");
    if (field == "password")
        context.events.post(event::DeleteAccountFailed { "That password is not right." });
    else if (field == "confirm")
        context.events.post(event::DeleteAccountFailed { "That is not your username." });
    else
        context.events.post(event::DeleteAccountFailed { default_error_text(owned_text(string_member(reply, "error"))) });
}

}
