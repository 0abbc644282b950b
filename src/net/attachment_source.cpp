#include "net/attachment_source.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace net {

namespace {

constexpr std::string_view fallback_type = "application/octet-stream";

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

bool is_valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        auto b = at(i);
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto c = at(i + k);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

std::string mime_type_for_path(AttachmentSource const& source)
{
    if (auto const* memory = std::get_if<MemorySource>(&source))
        return memory->mime.empty() ? std::string(fallback_type) : memory->mime;
    auto const& path = std::get<PathSource>(source).path;
    auto name = path.filename().native();
    auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::string(fallback_type);
    auto extension = name.substr(dot + 1);
    if (!is_valid_utf8(extension))
        return std::string(fallback_type);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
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
    if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name))
        return "file";
    return name;
}

}
