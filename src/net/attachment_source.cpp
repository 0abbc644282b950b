/*
 * Works out the MIME type and file name that an upload is labelled with. Bytes in memory answer
 * from their own fields, while a path is judged by its last component alone, without opening the
 * file.
 */
#include "net/attachment_source.h"

#include "util/ascii.h"

#include <array>
#include <string_view>
#include <utility>

namespace net {

namespace {

constexpr std::string_view fallback_type = "application/octet-stream";

// Extensions are lower case and without the dot, as the look-up compares them exactly after
// lowering. Keep the count equal to the rows: a larger one leaves empty pairs, which would match a
// name ending in a dot.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> types { {
    { "png", "image/png" },
    { "jpg", "image/jpeg" },
    { "jpeg", "image/jpeg" },
    { "gif", "image/gif" },
    { "bmp", "image/bmp" },
    { "webp", "image/webp" },
    { "heic", "image/heic" },
    { "svg", "image/svg+xml" },
    { "mp4", "video/mp4" },
    { "m4v", "video/mp4" },
    { "mov", "video/quicktime" },
    { "mkv", "video/x-matroska" },
    { "webm", "video/webm" },
    { "avi", "video/x-msvideo" },
    { "mp3", "audio/mpeg" },
    { "m4a", "audio/mp4" },
    { "wav", "audio/wav" },
    { "ogg", "audio/ogg" },
    { "opus", "audio/ogg" },
    { "pdf", "application/pdf" },
    { "txt", "text/plain" },
    { "log", "text/plain" },
    { "md", "text/plain" },
    { "zip", "application/zip" },
} };

}

std::string mime_type_for_path(AttachmentSource const& source)
{
    if (auto const* memory = std::get_if<MemorySource>(&source))
        return memory->mime.empty() ? std::string(fallback_type) : memory->mime;
    auto const& path = std::get<PathSource>(source).path;
    auto name = path.filename().native();
    // Only the part after the last dot counts: "a.tar.gz" looks up "gz", which is not in the
    // table, and gets the fallback type.
    auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::string(fallback_type);
    auto extension = name.substr(dot + 1);
    if (!is_valid_utf8(extension))
        return std::string(fallback_type);
    extension = util::ascii_lowered(extension);
    for (auto const& [known, type] : types) {
        if (known == extension)
            return std::string(type);
    }
    return std::string(fallback_type);
}

std::string file_name_of(AttachmentSource const& source)
{
    if (auto const* memory = std::get_if<MemorySource>(&source))
        return memory->name;
    auto const& path = std::get<PathSource>(source).path;
    auto name = path.filename().native();
    // The last component is empty when the path ends in a slash, and "." and ".." name
    // directories.
    if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name))
        return "file";
    return name;
}

}
