#include "net/rest/files.h"

#include "log/log.h"
#include "net/rest/authorised.h"
#include "net/rest/local_file.h"
#include "net/rest/media_type.h"
#include "net/rest_helpers.h"
#include "net/url.h"

#include <fmt/format.h>

namespace net {

namespace asio = boost::asio;

namespace {

struct PictureAddress {
    std::string url;
    // Only pictures the service itself proxies carry the token.
    bool with_token { false };
};

// Where a picture is fetched from. An absolute address is used only when it
// is https or lies at the session's own origin, and never with the token.
std::optional<PictureAddress> picture_address(RestContext const& context, std::string const& url)
{
    if (url.starts_with("http://") || url.starts_with("https://")) {
        if (url.starts_with("https://") || same_origin(url, context.base_url))
            return PictureAddress { url, false };
        return std::nullopt;
    }
    auto path = url.starts_with("/") ? url : "/" + url;
    return PictureAddress { context.url(path), url.starts_with("/link-preview/image/") };
}

std::string file_url(RestContext const& context, std::int32_t file_id, std::string_view suffix = {})
{
    return context.url(fmt::format("/files/{}{}", file_id, suffix));
}

asio::awaitable<Fallible<std::string>> download_file(RestContext const& context, std::string url,
    std::optional<std::size_t> max_body = std::nullopt)
{
    auto credentials = context.credentials();
    co_return co_await download_bytes(*context.client, std::move(url), std::move(credentials), max_body);
}

std::string upload_path(AttachmentTarget const& target)
{
    if (auto const* room = std::get_if<RoomTarget>(&target))
        return fmt::format("/rooms/{}/files", room->room_id);
    return fmt::format("/pm/{}/files", encode_path_segment(std::get<PeerTarget>(target).user_key));
}

// The failure text of an upload answered outside 200..299.
std::string upload_refusal(HttpResponse const& response, std::string const& name)
{
    if (auto error = reply_error_field(reply_text(response)))
        return std::move(*error);
    if (response.status == 413)
        return name + " is too large";
    return "Upload failed: HTTP " + status_text(response.status);
}

// Uploads one entry and returns the service's record of it.
asio::awaitable<Fallible<records::FileRef>> upload(RestContext& context, AttachmentSource const& source, std::string const& path)
{
    auto name = file_name_of(source);
    logging::logger(logging::net).info("uploading {}", name);
    auto mime = mime_type_for_path(source);
    std::string bytes;
    if (auto const* on_disk = std::get_if<PathSource>(&source)) {
        auto read = read_local_file(on_disk->path, max_attachment_bytes);
        if (!read)
            co_return util::unexpected("Could not read the file: " + read.error().reason);
        bytes = std::move(*read);
    } else {
        bytes = std::get<MemorySource>(source).bytes;
    }
    if (auto usable = check_media_type(mime); !usable)
        co_return util::unexpected(fmt::format("{} is not a usable type: {}", mime, usable.error()));

    auto post = authorised(context, HttpMethod::Post, path).with_multipart({ "file", name, mime, std::move(bytes) });
    auto sent = co_await send(*context.client, std::move(post));
    if (!sent)
        co_return util::unexpected("Upload failed: " + sent.error().message);
    if (!is_success_status(sent->status))
        co_return util::unexpected(upload_refusal(*sent, name));
    auto file = records::FileRef::from_json_text(reply_text(*sent));
    if (!file)
        co_return util::unexpected(std::string("Upload returned something unexpected"));
    co_return std::move(*file);
}

protocol::ClientMessage announcement(rest::SendAttachments const& request, std::vector<records::FileRef> const& files)
{
    std::vector<std::int32_t> ids;
    for (auto const& file : files)
        ids.push_back(file.id);
    if (std::holds_alternative<RoomTarget>(request.target))
        return protocol::client::FileMessage { std::move(ids), request.message, request.reply_to };
    return protocol::client::PrivateFile {
        std::get<PeerTarget>(request.target).user_key,
        std::move(ids),
        request.message,
        request.local_id,
        request.reply_to,
    };
}

}

asio::awaitable<void> run_kind(RestContext& context, rest::FetchPicture request)
{
    auto& log = logging::logger(logging::net);
    auto address = picture_address(context, request.url);
    if (!address) {
        log.debug("no avatar at {}: only https addresses are fetched from other hosts", request.url);
        co_return;
    }
    auto get = address->with_token ? HttpRequest::get(address->url).with_bearer(context.credentials()) : HttpRequest::get(address->url);
    get.max_body_bytes = max_picture_bytes;
    get.time_limit = TimeLimit::StallsOnly;
    auto sent = co_await send(*context.client, std::move(get));
    if (!sent || !is_success_status(sent->status)) {
        log.debug("no avatar at {}", address->url);
        co_return;
    }
    if (sent->body_over_limit)
        log.debug("picture at {} dropped: {}", address->url, *sent->body_error);
    if (sent->body_error)
        co_return;
    context.events.post(event::PictureBytes { std::move(request.url), std::move(sent->body) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::FetchFileImage request)
{
    // The service has no thumbnails of animations.
    bool thumbnail = !request.original && request.file.mime != "image/gif";
    auto url = file_url(context, request.file.id, thumbnail ? "?thumb=2" : "");
    auto bytes = co_await download_file(context, std::move(url), max_file_image_bytes);
    if (bytes)
        context.events.post(event::FileImageBytes { request.file.id, request.original, std::move(*bytes) });
    else
        context.events.post(event::ErrorNotice { std::move(bytes.error()) });
}

asio::awaitable<void> run_kind(RestContext& context, rest::SaveFile request)
{
    auto url = file_url(context, request.file.id);
    // A body longer than the service said the file is stops there; nothing
    // is left under the chosen name.
    auto saved = co_await download_to_file(*context.client, std::move(url), context.credentials(), std::move(request.path),
        declared_size_limit(request.file.size));
    if (!saved) {
        context.events.post(event::ErrorNotice { std::move(saved.error()) });
        co_return;
    }
    context.events.post(event::Notice { "Saved " + request.file.filename });
}

asio::awaitable<void> run_kind(RestContext& context, rest::SaveFileNoPath request)
{
    auto url = file_url(context, request.file.id);
    auto bytes = co_await download_file(context, std::move(url));
    if (!bytes)
        context.events.post(event::ErrorNotice { std::move(bytes.error()) });
    else
        context.events.post(event::ErrorNotice { "Not available here" });
}

asio::awaitable<void> run_kind(RestContext& context, rest::SendAttachments request)
{
    auto path = upload_path(request.target);
    std::vector<records::FileRef> uploaded;
    for (auto const& source : request.files) {
        auto file = co_await upload(context, source, path);
        if (!file) {
            // What was uploaded stays uploaded, but nothing is announced.
            context.events.post(
                event::ErrorNotice { prefer_message(std::move(file.error()), "Upload failed."), request.local_id });
            co_return;
        }
        uploaded.push_back(std::move(*file));
    }
    if (!uploaded.empty()) {
        if (!context.live_session) {
            context.events.post(event::ErrorNotice { "Not connected", request.local_id });
            co_return;
        }
        // A closed queue means the session has just ended; the message is
        // lost like any other sent at that moment.
        context.live_session->send(announcement(request, uploaded));
    }
    context.events.post(event::AttachmentsSent {
        std::move(uploaded),
        std::move(request.target),
        std::move(request.message),
        std::move(request.reply_to),
        std::move(request.local_id),
    });
}

}
