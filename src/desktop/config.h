#pragma once

// The program's only settings record, kept as config.json in the user's
// configuration folder. Loading never fails: a missing, unreadable or
// invalid file gives the complete defaults, silently. Saving writes the whole
// record in one fixed pretty-printed form and replaces the file atomically,
// so a crash or a kill during a save never leaves a truncated file.

#include "json/record.h"
#include "util/expected.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// The service origin used until sign-in moves the account elsewhere; set at
// build time (MORAVINE_DEFAULT_BASE_URL).
std::string_view default_base_url();

// The theme name of a fresh configuration.
std::string_view default_theme();

struct Config {
    std::string base_url { default_base_url() };
    std::string last_email;
    bool close_to_tray { true };
    bool start_with_system { false };
    std::string theme { default_theme() };
    std::vector<std::string> recent_emoji;
    // Unix seconds; 0 means never snoozed.
    std::int64_t email_reminder_snoozed_until { 0 };

    bool operator==(Config const&) const = default;

    // Reads config.json; the defaults when there is no path or no valid file.
    static Config load();
    static Config load_from(std::filesystem::path const& path);

    // Writes config.json. Success without writing when there is no path.
    util::Expected<void, std::string> save() const;
    util::Expected<void, std::string> save_to(std::filesystem::path const& path) const;
};

// Keys in declaration order, which is also the order of the array form.
constexpr auto json_fields(json::Tag<Config>)
{
    return json::record("Config",
        json::required("base_url", &Config::base_url),
        json::required("last_email", &Config::last_email),
        json::field("close_to_tray", &Config::close_to_tray),
        json::field("start_with_system", &Config::start_with_system),
        json::field("theme", &Config::theme),
        json::field("recent_emoji", &Config::recent_emoji),
        json::field("email_reminder_snoozed_until", &Config::email_reminder_snoozed_until));
}

// ${XDG_CONFIG_HOME:-$HOME/.config}/moravine/config.json, or nothing when
// neither folder can be determined.
std::optional<std::filesystem::path> config_path();

// Reads a configuration text by the strict rules: one JSON object (any key
// order, unknown keys skipped, a repeated known key invalid, base_url and
// last_email required) or array (the fields in order, at least two, at most
// seven), exact JSON types, followed only by white space.
util::Expected<Config, std::string> parse_config(std::string_view text);

// The file's exact text: two-space indent, one member per line, no line
// break after the closing brace.
std::string format_config(Config const& config);

}
