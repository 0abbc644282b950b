#pragma once

// The records that hang off a message: its attachments, the message it
// quotes and its reactions; and one file of a room's shared-files list.

#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct FileRef;
struct RoomFile;
struct ReplyRef;
struct Reaction;
}

namespace json {

template<>
struct Codec<records::FileRef> : records::BothPaths<records::FileRef> { };
template<>
struct Codec<records::RoomFile> : records::TextPath<records::RoomFile> { };
template<>
struct Codec<records::ReplyRef> : records::BothPaths<records::ReplyRef> { };
template<>
struct Codec<records::Reaction> : records::BothPaths<records::Reaction> { };

}

namespace records {

// One attachment of a message, and the reply to a file upload. `filename`
// is chosen by whoever uploaded the file: pass it through safe_file_name()
// before proposing or writing it as a local file name.
struct FileRef {
    std::int32_t id { 0 };
    std::string filename;
    std::string mime;
    std::int64_t size { 0 };
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;

    static Result<FileRef> from_json_text(std::string_view text) { return json::read_text<FileRef>(text); }
    static Result<FileRef> from_json_value(json::Value value) { return json::from_value<FileRef>(std::move(value)); }

    friend bool operator==(FileRef const&, FileRef const&) = default;
};

constexpr auto json_fields(json::Tag<FileRef>)
{
    return json::record("FileRef",
        json::required("id", &FileRef::id),
        json::required("filename", &FileRef::filename),
        json::required("mime", &FileRef::mime),
        json::required("size", &FileRef::size),
        json::field("width", &FileRef::width),
        json::field("height", &FileRef::height));
}

// One file of a room's shared-files list. It holds the six values of a
// FileRef in an order of its own (the picture size follows the uploader).
// `filename` comes from another user, as in FileRef.
struct RoomFile {
    std::int32_t id { 0 };
    std::string filename;
    std::string mime;
    std::int64_t size { 0 };
    std::string uploader;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::string created_at;

    static Result<RoomFile> from_json_text(std::string_view text) { return json::read_text<RoomFile>(text); }

    friend bool operator==(RoomFile const&, RoomFile const&) = default;
};

constexpr auto json_fields(json::Tag<RoomFile>)
{
    return json::record("RoomFile",
        json::required("id", &RoomFile::id),
        json::required("filename", &RoomFile::filename),
        json::required("mime", &RoomFile::mime),
        json::required("size", &RoomFile::size),
        json::field("uploader", &RoomFile::uploader),
        json::field("width", &RoomFile::width),
        json::field("height", &RoomFile::height),
        json::field("created_at", &RoomFile::created_at));
}

// The attachment that a picked shared file stands for, for thumbnails, the
// media viewer and saving.
FileRef to_file_ref(RoomFile const& file);

// The quoted message of a reply.
struct ReplyRef {
    std::string id;
    std::string sender_name;
    std::string excerpt;

    static Result<ReplyRef> from_json_text(std::string_view text) { return json::read_text<ReplyRef>(text); }
    static Result<ReplyRef> from_json_value(json::Value value) { return json::from_value<ReplyRef>(std::move(value)); }

    friend bool operator==(ReplyRef const&, ReplyRef const&) = default;
};

constexpr auto json_fields(json::Tag<ReplyRef>)
{
    return json::record("ReplyRef",
        json::required("id", &ReplyRef::id),
        json::required("sender_name", &ReplyRef::sender_name),
        json::required("excerpt", &ReplyRef::excerpt));
}

// The reactions of one emoji on one message: the length of `user_ids` is the
// count, and an empty list counts as no reaction.
struct Reaction {
    std::string emoji;
    std::vector<std::string> user_ids;

    static Result<Reaction> from_json_text(std::string_view text) { return json::read_text<Reaction>(text); }
    static Result<Reaction> from_json_value(json::Value value) { return json::from_value<Reaction>(std::move(value)); }

    friend bool operator==(Reaction const&, Reaction const&) = default;
};

constexpr auto json_fields(json::Tag<Reaction>)
{
    return json::record("Reaction",
        json::required("emoji", &Reaction::emoji),
        json::field("user_ids", &Reaction::user_ids));
}

}
