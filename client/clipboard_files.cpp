/*
 * Turns clipboard text into local file paths, all or nothing. The text is cut into lines, each
 * address line goes through local_path, and the first one it refuses makes the whole result empty,
 * so a partial list never reaches the caller.
 */
#include "client/clipboard_files.h"

#include <charconv>
#include <optional>
#include <string>

namespace client {

namespace {

// The path of one local file address, percent escapes decoded; none for an
// address on another host, a malformed escape or an escaped NUL.
std::optional<std::string> local_path(std::string_view uri)
{
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = uri[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i])
            return std::nullopt;
    }
    uri.remove_prefix(scheme.size());
    auto slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    auto host = uri.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    uri.remove_prefix(slash);

    std::string path;
    path.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '%') {
            // Two digits must follow: with "%4" at the end, i + 2 equals the size and the address
            // is refused.
            if (i + 2 >= uri.size())
                return std::nullopt;
            unsigned value = 0;
            auto const* digits = uri.data() + i + 1;
            auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
            // from_chars stops at the first character that is not a hex digit, so "%4g" ends one
            // short and is refused.
            if (error != std::errc {} || end != digits + 2 || value == 0)
                return std::nullopt;
            path.push_back(static_cast<char>(value));
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::nullopt;
        } else {
            path.push_back(c);
        }
    }
    return path;
}

}

std::vector<std::filesystem::path> file_paths_from_uri_list(std::string_view text)
{
    std::vector<std::filesystem::path> paths;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        auto path = local_path(line);
        if (!path)
            return {};
        paths.emplace_back(std::move(*path));
    }
    return paths;
}

}
