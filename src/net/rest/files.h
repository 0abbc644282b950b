#pragma once

// The requests that move file contents: pictures for avatars, emoji and link
// previews, previews and full-size pictures of shared files, saving a shared
// file where the user chose, and sending attachments, which uploads each file
// and then announces them on the live session.

#include "net/attachment_source.h"
#include "net/picture.h"
#include "net/rest/attachment_target.h"
#include "net/rest/context.h"
#include "records/attachment.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace net::rest {

struct FetchPicture {
    // An absolute https address, or a path on the service ("/uploads/...",
    // "avatars/7.png"). The text is also the App's key for the picture.
    std::string url;
};

struct FetchFileImage {
    records::FileRef file;
    // The full-size picture instead of the thumbnail.
    bool original { false };
};

struct SaveFile {
    records::FileRef file;
    // Exactly where the user's save dialog said; the file's own name, which
    // another user chose, never decides where anything is written.
    std::filesystem::path path;
};

struct SaveFileNoPath {
    records::FileRef file;
};

struct SendAttachments {
    AttachmentTarget target;
    std::vector<AttachmentSource> files;
    std::optional<std::string> message;
    // The id of the message answered.
    std::optional<std::string> reply_to;
    // The App's id of this send, returned with its result (AttachmentsSent)
    // or its failure (ErrorNotice::upload_id). For a private conversation it
    // is also the id ("d-{}-{}") of the App's local copy of the message: it
    // is sent with the announcement, so the service's echo carries it back
    // and replaces that copy. Rooms have no local copy; there it only names
    // the send.
    std::optional<std::string> local_id;
};

}

namespace net {

// Pictures larger than this are dropped: no avatar, emoji or preview picture
// comes near it, and a foreign host must not make the client hold more. The
// download stops as soon as the body passes it.
inline constexpr std::size_t max_picture_bytes = 8u * 1024 * 1024;

// A shared file's picture may be as large as the picture decoder takes in:
// people share full-size photos, but a larger body could never be shown, so
// its download stops there.
inline constexpr std::size_t max_file_image_bytes = PictureLimits {}.max_encoded_bytes;

boost::asio::awaitable<void> run_kind(RestContext&, rest::FetchPicture);
boost::asio::awaitable<void> run_kind(RestContext&, rest::FetchFileImage);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SaveFile);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SaveFileNoPath);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SendAttachments);

}
