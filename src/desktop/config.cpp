/*
 * Turns the settings record into JSON text and back, and moves that text to and from disk. Loading
 * finds the path, reads the whole file and parses it, and a failure at any step gives a default
 * record; saving formats the record and passes the text to the atomic writer. The output is laid
 * out by hand while parsing is driven by the field table in the header, so a new field needs an
 * entry in both.
 */
#include "desktop/config.h"

#include "desktop/atomic_file.h"
#include "desktop/xdg_dirs.h"
#include "json/writer.h"

#include <fmt/format.h>

namespace desktop {

std::string_view default_base_url()
{
    return MORAVINE_DEFAULT_BASE_URL;
}

std::string_view default_theme()
{
    return "system";
}

std::optional<std::filesystem::path> config_path()
{
    auto home = xdg_config_home();
    if (!home)
        return std::nullopt;
    return *home / "moravine" / "config.json";
}

util::Expected<Config, std::string> parse_config(std::string_view text)
{
    auto config = json::read_text<Config>(text);
    if (!config)
        return util::unexpected(config.error().message);
    return std::move(*config);
}

namespace {

void append_string(std::string& out, std::string_view text)
{
    json::append_escaped_string(out, text);
}

}

std::string format_config(Config const& config)
{
    std::string out;
    out.reserve(128);
    out += "{\n  \"base_url\": ";
    append_string(out, config.base_url);
    out += ",\n  \"last_email\": ";
    append_string(out, config.last_email);
    out += fmt::format(",\n  \"close_to_tray\": {}", config.close_to_tray);
    out += fmt::format(",\n  \"start_with_system\": {}", config.start_with_system);
    out += ",\n  \"theme\": ";
    append_string(out, config.theme);
    out += ",\n  \"recent_emoji\": ";
    // Without this case an empty list would be written as a bracket, a line break and a bracket.
    if (config.recent_emoji.empty()) {
        out += "[]";
    } else {
        out += "[";
        for (std::size_t i = 0; i < config.recent_emoji.size(); ++i) {
            // The comma goes before each entry but the first, so none trails the last, which JSON
            // forbids.
            out += i == 0 ? "\n    " : ",\n    ";
            append_string(out, config.recent_emoji[i]);
        }
        out += "\n  ]";
    }
    // The doubled brace is the format library's escape for a single closing one.
    out += fmt::format(",\n  \"email_reminder_snoozed_until\": {}\n}}", config.email_reminder_snoozed_until);
    return out;
}

Config Config::load()
{
    auto path = config_path();
    if (!path)
        return {};
    return load_from(*path);
}

Config Config::load_from(std::filesystem::path const& path)
{
    auto text = read_whole_file(path);
    if (!text)
        return {};
    // An invalid file is left as it is until the next save replaces it.
    auto config = parse_config(*text);
    return config ? std::move(*config) : Config {};
}

util::Expected<void, std::string> Config::save() const
{
    auto path = config_path();
    if (!path)
        return {};
    return save_to(*path);
}

util::Expected<void, std::string> Config::save_to(std::filesystem::path const& path) const
{
    // Mode 0600 keeps the file, which holds the last email, to its owner.
    return write_file_atomically(path, format_config(*this), 0600);
}

}
